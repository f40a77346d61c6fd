#pragma once

#include <QStringView>

namespace norvale {

// The order of identity keys (see manifest_path_identity_key) for plain paths (see
// is_plain_relative_path), which are their own normal form: 0 exactly when both name the same
// file. Record order refines it.
int compare_plain_identity_order(QStringView a, QStringView b);

} // namespace norvale

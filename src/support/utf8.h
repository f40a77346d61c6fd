#pragma once

#include <QByteArrayView>

namespace norvale {

// Whether the bytes are strict UTF-8: the same answer as decode_utf8_strict (support/text.h)
// without building the text.
bool is_valid_utf8_strict(QByteArrayView bytes);

} // namespace norvale

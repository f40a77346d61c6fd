#pragma once

#include <QString>

namespace norvale {

// The version comes from project() in the top CMakeLists.txt.
QString application_version();
QString application_name();

} // namespace norvale

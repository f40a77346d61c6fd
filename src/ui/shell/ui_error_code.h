#pragma once

#include <QString>

#include <exception>

namespace norvale {

// The diagnostic error code for a user-facing error message and its optional underlying error.
QString ui_error_code(const QString& message, std::exception_ptr error = nullptr);

} // namespace norvale

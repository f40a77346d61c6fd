#pragma once

#include <QString>

#include <exception>

namespace norvale::diagnostics {

struct ExceptionDescription {
    QString type_name; // "FileSystemError", "std::runtime_error", "int", ...
    QString message;
    // Everything known about the error. C++ exceptions carry no stack, so this is type and message.
    QString full_text;
};

// Describes a captured exception. Never throws.
ExceptionDescription describe_exception(const std::exception_ptr& error) noexcept;

} // namespace norvale::diagnostics

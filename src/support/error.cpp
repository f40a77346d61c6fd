/*
 * Defines the library's error types and the helpers that turn operating-system error numbers and
 * C++ exception types into readable text for messages and logs. Error keeps its message twice, as
 * a QString for the user and as UTF-8 bytes so what() can return a stable pointer.
 */
#include "support/error.h"

#include <cerrno>
#include <system_error>
#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace norvale {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8()) {}

FileSystemError::FileSystemError(QString message, int os_error)
    : Error(std::move(message))
    , m_os_error(os_error) {}

bool FileSystemError::is_permission_denied() const noexcept {
#ifdef Q_OS_WIN
    // Windows calls report GetLastError() codes.
    if (m_os_error == ERROR_ACCESS_DENIED || m_os_error == ERROR_SHARING_VIOLATION) {
        return true;
    }
#endif
    return m_os_error == EACCES || m_os_error == EPERM;
}

QString os_error_text(int os_error) {
    if (os_error == 0) {
        return QStringLiteral("Unknown error");
    }
#ifdef Q_OS_WIN
    // The system text is trimmed of surrounding whitespace before use.
    return QString::fromStdString(std::system_category().message(os_error)).trimmed();
#else
    return QString::fromStdString(std::generic_category().message(os_error));
#endif
}

QString readable_type_name(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle returns a buffer allocated with malloc, so it must be released with free.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        QString name = QString::fromUtf8(demangled);
        std::free(demangled);
        return name;
    }
    // When demangling fails the pointer may be null; free(nullptr) does nothing.
    std::free(demangled);
#endif
    return QString::fromUtf8(type.name());
}

QString exception_type_name(const std::exception& error) {
    // Own errors name themselves through the virtual type_name(); other exceptions fall back to
    // the demangled C++ type.
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        return own->type_name();
    }
    return readable_type_name(typeid(error));
}

} // namespace norvale

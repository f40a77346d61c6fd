#include "support/error.h"

#include <cerrno>
#include <system_error>

namespace norvale {

Error::Error(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

FileSystemError::FileSystemError(QString message, int os_error) : Error(std::move(message)), m_os_error(os_error) {}

bool FileSystemError::is_permission_denied() const noexcept { return m_os_error == EACCES || m_os_error == EPERM; }

QString os_error_text(int os_error) {
    if (os_error == 0) {
        return QStringLiteral("Unknown error");
    }
    return QString::fromStdString(std::generic_category().message(os_error));
}

QString exception_type_name(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        return own->type_name();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        return QStringLiteral("MemoryError");
    }
    return QStringLiteral("std::exception");
}

} // namespace norvale

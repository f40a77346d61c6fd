#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <typeinfo>

namespace norvale {

// Base of every error the libraries throw. The message is written for the user;
// each area derives its own family from this.
class Error : public std::exception {
public:
    explicit Error(QString message);

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

    // Short type name used in log lines ("ProfileValidationError", ...).
    virtual QString type_name() const { return QStringLiteral("Error"); }

private:
    QString m_message;
    QByteArray m_what;
};

// A failed file-system call, carrying the operating system's error number (0 when unknown):
// errno on POSIX, a GetLastError() code on Windows.
class FileSystemError : public Error {
public:
    FileSystemError(QString message, int os_error = 0);

    int os_error() const noexcept { return m_os_error; }
    bool is_permission_denied() const noexcept;
    QString type_name() const override { return QStringLiteral("FileSystemError"); }

private:
    int m_os_error;
};

// The operating system's text for an error number (strerror on POSIX, the system message on Windows).
QString os_error_text(int os_error);

// Type name of an exception for messages and logs; "Error" subclasses report their own, others their
// demangled C++ type ("std::runtime_error").
QString exception_type_name(const std::exception& error);

// Demangled name of a C++ type.
QString readable_type_name(const std::type_info& type);

} // namespace norvale

/*
 * Names the error codes that diagnostics attach to log records; each constant's text is its own
 * identifier. As inline variables, each has one shared instance across the program. The bundle
 * writer uses APP_ABNORMAL_EXIT as its log record's error_code when any file could not be read.
 */
#pragma once

#include <QString>

namespace norvale::DiagnosticErrorCode {

inline const QString APP_RUNTIME_EXCEPTION = QStringLiteral("APP_RUNTIME_EXCEPTION");
inline const QString APP_OPERATION_ERROR = QStringLiteral("APP_OPERATION_ERROR");
inline const QString APP_NATIVE_CRASH = QStringLiteral("APP_NATIVE_CRASH");
inline const QString APP_ABNORMAL_EXIT = QStringLiteral("APP_ABNORMAL_EXIT");
inline const QString PROFILE_LOAD_ERROR = QStringLiteral("PROFILE_LOAD_ERROR");
inline const QString PROFILE_VALIDATION_ERROR = QStringLiteral("PROFILE_VALIDATION_ERROR");
inline const QString CHECK_OPERATION_ERROR = QStringLiteral("CHECK_OPERATION_ERROR");
inline const QString VERIFY_OPERATION_ERROR = QStringLiteral("VERIFY_OPERATION_ERROR");
inline const QString COMPARE_OPERATION_ERROR = QStringLiteral("COMPARE_OPERATION_ERROR");
inline const QString IO_PERMISSION_ERROR = QStringLiteral("IO_PERMISSION_ERROR");
inline const QString IO_PATH_ERROR = QStringLiteral("IO_PATH_ERROR");

} // namespace norvale::DiagnosticErrorCode

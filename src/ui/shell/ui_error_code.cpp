/*
 * Maps a user-facing error to a diagnostic code. An underlying exception decides alone: permission
 * errors are told apart from every other runtime failure. Without one, the folded message text is
 * searched for phrases in a fixed order, and the first match wins.
 */
#include "ui/shell/ui_error_code.h"

#include "diagnostics/diagnostic_error_code.h"
#include "support/error.h"
#include "support/text.h"

#include <filesystem>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

bool is_permission_error(std::exception_ptr error) {
    try {
        // Rethrowing inside a try lets the stored exception be matched by type. Any type not
        // listed here counts as not a permission error.
        std::rethrow_exception(error);
    } catch (const FileSystemError& e) {
        return e.is_permission_denied();
    } catch (const std::filesystem::filesystem_error& e) {
        return e.code() == std::errc::permission_denied || e.code() == std::errc::operation_not_permitted;
    } catch (...) {
        return false;
    }
}

bool contains_any(const QString& text, std::initializer_list<QString> needles) {
    for (const QString& needle : needles) {
        if (text.contains(needle)) {
            return true;
        }
    }
    return false;
}

} // namespace

QString ui_error_code(const QString& message, std::exception_ptr error) {
    namespace code = DiagnosticErrorCode;
    if (error) {
        return is_permission_error(error) ? code::IO_PERMISSION_ERROR : code::APP_RUNTIME_EXCEPTION;
    }
    // The needles are lowercase, so they match only after the fold.
    const QString text = fold_case(message);
    // Any of the three verbs anywhere in the text qualifies, so "Could not read profile" maps to a
    // profile load error.
    if (text.contains(u"profile"_s) && contains_any(text, {u"load"_s, u"read"_s, u"open"_s})) {
        return code::PROFILE_LOAD_ERROR;
    }
    if (text.contains(u"audit failed"_s)) {
        return code::CHECK_OPERATION_ERROR;
    }
    if (text.contains(u"verification failed"_s)) {
        return code::VERIFY_OPERATION_ERROR;
    }
    if (text.contains(u"comparison failed"_s)) {
        return code::COMPARE_OPERATION_ERROR;
    }
    // This check comes before the permission check, so "Export failed: permission denied" maps to
    // the path code.
    if (contains_any(text, {u"export failed"_s, u"destination"_s, u"path"_s})) {
        return code::IO_PATH_ERROR;
    }
    if (contains_any(text, {u"permission"_s, u"access is denied"_s})) {
        return code::IO_PERMISSION_ERROR;
    }
    return code::APP_OPERATION_ERROR;
}

} // namespace norvale

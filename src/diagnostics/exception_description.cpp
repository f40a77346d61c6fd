/*
 * Turns a captured exception into a type name, a message and their combined text. It rethrows the
 * exception and catches, in order, the program's own Error, std::exception, and anything else.
 * Only the first two give a message. For any other thrown value, GCC-compatible compilers still
 * report its type, and other compilers say unknown exception.
 */
#include "diagnostics/exception_description.h"

#include "support/error.h"

#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

using namespace Qt::StringLiterals;

namespace norvale::diagnostics {
namespace {

ExceptionDescription describe(const std::exception_ptr& error) {
    ExceptionDescription description;
    try {
        std::rethrow_exception(error);
    } catch (const Error& own) {
        description.type_name = exception_type_name(own);
        description.message = own.message();
    } catch (const std::exception& standard) {
        description.type_name = exception_type_name(standard);
        description.message = QString::fromUtf8(standard.what());
    } catch (...) {
#if defined(__GNUG__)
        // Valid inside a catch block, where it names the type being handled; a thrown int gives
        // int.
        const std::type_info* type = abi::__cxa_current_exception_type();
        description.type_name = type ? readable_type_name(*type) : u"unknown exception"_s;
#else
        description.type_name = u"unknown exception"_s;
#endif
    }
    // An empty message leaves just the type name. A std::runtime_error with message disk full
    // becomes std::runtime_error: disk full.
    description.full_text = description.message.isEmpty()
                                ? description.type_name
                                : description.type_name + u": "_s + description.message;
    return description;
}

} // namespace

// A null pointer, or a throw while describing, gives the fixed unknown-exception description with
// an empty message.
ExceptionDescription describe_exception(const std::exception_ptr& error) noexcept {
    try {
        if (!error) {
            return ExceptionDescription{u"unknown exception"_s, {}, u"unknown exception"_s};
        }
        return describe(error);
    } catch (...) {
        return ExceptionDescription{u"unknown exception"_s, {}, u"unknown exception"_s};
    }
}

} // namespace norvale::diagnostics

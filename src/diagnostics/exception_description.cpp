#include "diagnostics/exception_description.h"

#include "support/error.h"

#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

using namespace Qt::StringLiterals;

namespace norvale::diagnostics {
namespace {

QString readable_type_name(const std::type_info* type) {
    if (type == nullptr) {
        return u"unknown exception"_s;
    }
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        QString name = QString::fromUtf8(demangled);
        std::free(demangled);
        return name;
    }
    std::free(demangled);
#endif
    return QString::fromUtf8(type->name());
}

ExceptionDescription describe(const std::exception_ptr& error) {
    ExceptionDescription description;
    try {
        std::rethrow_exception(error);
    } catch (const Error& own) {
        description.type_name = exception_type_name(own);
        description.message = own.message();
    } catch (const std::exception& standard) {
        description.type_name = readable_type_name(&typeid(standard));
        description.message = QString::fromUtf8(standard.what());
    } catch (...) {
#if defined(__GNUG__)
        description.type_name = readable_type_name(abi::__cxa_current_exception_type());
#else
        description.type_name = u"unknown exception"_s;
#endif
    }
    description.full_text = description.message.isEmpty()
                                ? description.type_name
                                : description.type_name + u": "_s + description.message;
    return description;
}

} // namespace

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

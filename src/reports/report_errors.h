#pragma once

#include "support/error.h"

namespace norvale {

// A report value or destination the caller should not have passed (HTML reports).
class ReportValueError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ReportValueError"); }
};

} // namespace norvale

#pragma once

#include "support/error.h"

namespace norvale {

// A request that a workflow service refuses before doing anything: an unusable input path or an
// export destination that the export guard refused. Carries the message the page shows.
class WorkflowValueError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("WorkflowValueError"); }
};

} // namespace norvale

#pragma once

#include "core/coverage_ledger.h"
#include "rules/content_type_rule.h"

#include <QString>

namespace norvale {

inline const QString CONTENT_TYPE_NOT_LISTED_CODE = QStringLiteral("CONTENT_TYPE_NOT_LISTED");
inline const QString CONTENT_TYPE_NOT_REGULAR_CODE = QStringLiteral("CONTENT_TYPE_NOT_REGULAR_FILE");
inline const QString CONTENT_TYPE_NOT_READ_CODE = QStringLiteral("CONTENT_TYPE_NOT_READ");

// The coverage entry of a file the content-type rule did not examine: outside its scope (an
// extension it has no media types for, a link or special entry) is an exclusion; a file it could
// not read is a file that could not be read, so the check's coverage is incomplete.
CoverageEntry coverage_entry_from_content_gap(const ContentTypeGap& gap, const QString& workflow_context);

} // namespace norvale

/*
 * Declares the functions that turn audit findings, scan issues, coverage, record gaps, manifest
 * verification and manifest comparison results into JSON pieces. Each takes only its result and
 * returns a finished QJsonObject or QJsonArray, which the commands put together into the document
 * that `--json` prints.
 */
#pragma once

#include "core/audit_issue.h"
#include "core/coverage_ledger.h"
#include "core/scan_model.h"
#include "integrity/checksum_algorithm.h"
#include "integrity/comparison_model.h"
#include "integrity/manifest_verification.h"
#include "workflows/coverage_display.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace norvale::cli {

// The pieces of the documents that `--json` prints; README.md describes their shape.

QJsonArray findings_json(const std::vector<AuditIssue>& issues);
QJsonArray scan_issues_json(const std::vector<ScanIssue>& issues);
QJsonObject coverage_json(const std::optional<CoverageLedger>& ledger, const CheckCoverageDisplay& display);
QJsonArray record_gaps_json(const std::vector<RecordGap>& gaps);
QJsonObject verification_json(const ManifestVerificationResult& verification);
QJsonObject comparison_json(const ManifestComparisonResult& comparison);

} // namespace norvale::cli

/*
 * Converts the scan issue reason and subcode enums to their exact names and back, by a linear
 * search of one fixed table per enum.
 */
#include "core/scan_model.h"

#include <array>
#include <utility>

namespace norvale {

namespace {

// Both directions read the same table, so a name written here is exactly what to_string produces
// and what parsing accepts.
constexpr std::array<std::pair<ScanIssueReason, const char16_t*>, 8> kReasonNames{{
    {ScanIssueReason::ROOT_UNAVAILABLE, u"ROOT_UNAVAILABLE"},
    {ScanIssueReason::ROOT_TYPE_UNCONFIRMED, u"ROOT_TYPE_UNCONFIRMED"},
    {ScanIssueReason::ROOT_NOT_FOUND, u"ROOT_NOT_FOUND"},
    {ScanIssueReason::ROOT_NOT_DIRECTORY, u"ROOT_NOT_DIRECTORY"},
    {ScanIssueReason::DIRECTORY_ENUMERATION_FAILED, u"DIRECTORY_ENUMERATION_FAILED"},
    {ScanIssueReason::FILE_METADATA_READ_FAILED, u"FILE_METADATA_READ_FAILED"},
    {ScanIssueReason::DIRECTORY_LINK_REPARSE_SKIPPED, u"DIRECTORY_LINK_REPARSE_SKIPPED"},
    {ScanIssueReason::SCANNER_ERROR_GENERIC, u"SCANNER_ERROR_GENERIC"},
}};

constexpr std::array<std::pair<ScanIssueSubcode, const char16_t*>, 5> kSubcodeNames{{
    {ScanIssueSubcode::ACCESS_DENIED, u"ACCESS_DENIED"},
    {ScanIssueSubcode::INVALID_PATH, u"INVALID_PATH"},
    {ScanIssueSubcode::PATH_TOO_LONG, u"PATH_TOO_LONG"},
    {ScanIssueSubcode::OS_ERROR, u"OS_ERROR"},
    {ScanIssueSubcode::UNKNOWN, u"UNKNOWN"},
}};

// A linear search is enough for tables of eight and five entries; a value absent from the table
// gives an empty string.
template <typename Enum, std::size_t N>
QString name_of(const std::array<std::pair<Enum, const char16_t*>, N>& names, Enum value) {
    for (const auto& [candidate, name] : names) {
        if (candidate == value) {
            return QString::fromUtf16(name);
        }
    }
    return {};
}

// Compares the whole text exactly, so any difference in case or any surrounding space makes the
// lookup return nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> value_of(const std::array<std::pair<Enum, const char16_t*>, N>& names,
                             const QString& text) {
    for (const auto& [candidate, name] : names) {
        if (text == QStringView(name)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

QString to_string(ScanIssueReason reason) {
    return name_of(kReasonNames, reason);
}

QString to_string(ScanIssueSubcode subcode) {
    return name_of(kSubcodeNames, subcode);
}

std::optional<ScanIssueReason> parse_scan_issue_reason(const QString& text) {
    return value_of(kReasonNames, text);
}

std::optional<ScanIssueSubcode> parse_scan_issue_subcode(const QString& text) {
    return value_of(kSubcodeNames, text);
}

} // namespace norvale

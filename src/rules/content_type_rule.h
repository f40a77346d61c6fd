#pragma once

#include "core/scanner.h"
#include "rules/rule.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace norvale {

inline const QString CONTENT_TYPE_RULE_ID = QStringLiteral("content_type");

struct ContentTypeConfig {
    std::map<QString, QStringList> types; // ".pdf" (lower case) -> accepted media types (lower case)
    bool flag_executables = false;

    bool operator==(const ContentTypeConfig& other) const = default;
};

// Absent for a usable configuration, otherwise the first problem's message.
std::optional<QString> validate_content_type_config(const ContentTypeConfig& config);

// Why the rule did not examine a file.
enum class ContentTypeGapKind {
    UnknownExtension, // the table has no media types for its extension
    NotRegularFile,   // a link or special file, never opened
    NotRead,          // its first bytes could not be read or identified
};

struct ContentTypeGap {
    QString relative_path;
    ContentTypeGapKind kind = ContentTypeGapKind::NotRead;
    QString explanation;
};

struct ContentTypeOutcome {
    std::vector<AuditIssue> issues;   // in the finding order
    std::vector<ContentTypeGap> gaps; // in inventory order
    qint64 examined_count = 0;        // files whose content was identified
    bool cancelled = false;
};

// Files gone through, as the examination goes: once per few dozen files, and after the last.
using ContentTypeProgress = std::function<void(qint64 files_done, qint64 files_total)>;

// Whether each file's content agrees with its extension, told from its first bytes only. A file
// whose content is none of the extension's media types is a CONTENT_TYPE_MISMATCH; so is an empty
// or all-zero file where the format cannot be. With `flag_executables`, a program under any name
// is an EXECUTABLE_CONTENT finding. Files it does not examine are never passed over silently: each
// is a gap, which the check puts in its coverage account, and one it could not read is also a
// SCAN_ERROR finding.
class ContentTypeRule final : public Rule {
public:
    explicit ContentTypeRule(ContentTypeConfig config);

    QString rule_id() const override;
    // The findings only; the check runs `examine` to account for the gaps as well.
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    // Reads every file the rule applies to beneath the inventory's root, links never followed.
    // Stops at the next file once `cancel_check` says so, with `cancelled` set.
    ContentTypeOutcome examine(const ScanInventory& inventory, const CancelCheck& cancel_check = {},
                               const ContentTypeProgress& progress = {}) const;

    const ContentTypeConfig& config() const { return m_config; }

private:
    ContentTypeConfig m_config;
};

} // namespace norvale

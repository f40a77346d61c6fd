#pragma once

#include "rules/rule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace norvale {

// The systems a package may travel to. Removable media are FAT32 and exFAT drives.
enum class PortableTarget { Windows, MacOs, Linux, RemovableMedia };

// Every target, in the order findings name them.
const QList<PortableTarget>& portable_targets();

// "windows", "macos", "linux", "removable_media": the profile's words.
QString portable_target_id(PortableTarget target);
std::optional<PortableTarget> parse_portable_target(const QString& id);

// "Windows", "macOS", "Linux", "removable media (FAT32, exFAT)".
QString portable_target_label(PortableTarget target);

inline constexpr qint64 DEFAULT_MAX_PORTABLE_PATH_LENGTH = 260;

struct PortableNamesConfig {
    QList<PortableTarget> targets = portable_targets(); // never empty; in portable_targets() order
    bool require_nfc = false;                           // names must be in normalisation form C
    qint64 max_path_length =
        DEFAULT_MAX_PORTABLE_PATH_LENGTH; // UTF-16 units of the relative path, for Windows

    bool operator==(const PortableNamesConfig& other) const = default;
};

// Absent for a usable configuration, otherwise the first problem's message.
std::optional<QString> validate_portable_names_config(const PortableNamesConfig& config);

// Names of files and folders that will not survive the trip to a target system: one
// NON_PORTABLE_NAME finding per problem, naming the systems it breaks on. Names that collide when
// case and accents are taken as the target takes them give one finding for the whole group, naming
// every member; a collision of two folders is reported once, not again for everything inside them.
class PortableNamesRule final : public Rule {
public:
    explicit PortableNamesRule(PortableNamesConfig config);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    const PortableNamesConfig& config() const { return m_config; }

private:
    PortableNamesConfig m_config;
};

} // namespace norvale

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace norvale {

// Where a candidate path lies relative to a protected root.
enum class ContainmentRelation {
    Outside,
    Equal,
    Inside,
};

// "outside", "equal" or "inside".
QString to_string(ContainmentRelation relation);
std::optional<ContainmentRelation> parse_containment_relation(const QString& text);

// Compares whole resolved components (see resolved_path_components) after full case folding, so "/x-outputs"
// is outside "/x" and a link into the root counts as inside. Neither path needs to exist.
ContainmentRelation classify_path_containment(const QString& candidate, const QString& root);

} // namespace norvale

/*
 * Converts containment relations to and from their text names, and classifies where one path lies
 * relative to a root. Both paths are split into resolved components and case-folded before they
 * are compared, so matching goes by whole components, not by string prefix.
 */
#include "integrity/path_safety.h"

#include "support/path_resolution.h"
#include "support/text.h"

using namespace Qt::StringLiterals;

namespace norvale {

QString to_string(ContainmentRelation relation) {
    switch (relation) {
    case ContainmentRelation::Outside:
        return u"outside"_s;
    case ContainmentRelation::Equal:
        return u"equal"_s;
    case ContainmentRelation::Inside:
        return u"inside"_s;
    }
    return u"outside"_s;
}

std::optional<ContainmentRelation> parse_containment_relation(const QString& text) {
    for (const auto relation :
         {ContainmentRelation::Outside, ContainmentRelation::Equal, ContainmentRelation::Inside}) {
        if (to_string(relation) == text) {
            return relation;
        }
    }
    return std::nullopt;
}

ContainmentRelation classify_path_containment(const QString& candidate, const QString& root) {
    QStringList candidate_parts = resolved_path_components(candidate);
    QStringList root_parts = resolved_path_components(root);
    for (QString& part : candidate_parts) {
        part = fold_case(part);
    }
    for (QString& part : root_parts) {
        part = fold_case(part);
    }
    // Example: for root /a/b, the candidate /a/b/c has three components, and the first two equal
    // the root's, so it is Inside. The candidate /a/bc differs in its second component, so it is
    // Outside.
    if (candidate_parts == root_parts) {
        return ContainmentRelation::Equal;
    }
    if (candidate_parts.size() > root_parts.size() &&
        std::equal(root_parts.cbegin(), root_parts.cend(), candidate_parts.cbegin())) {
        return ContainmentRelation::Inside;
    }
    return ContainmentRelation::Outside;
}

} // namespace norvale

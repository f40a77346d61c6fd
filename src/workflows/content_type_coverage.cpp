/*
 * Maps a content-type rule gap to a coverage entry. It starts from an excluded file entry, then
 * adjusts the reason code, category or item type according to the gap kind.
 */
#include "workflows/content_type_coverage.h"

namespace norvale {

CoverageEntry coverage_entry_from_content_gap(const ContentTypeGap& gap, const QString& workflow_context) {
    CoverageEntry entry{
        .category = CoverageCategory::EXCLUDED,
        .relative_path = gap.relative_path,
        .reason_code = CONTENT_TYPE_NOT_LISTED_CODE,
        .explanation = gap.explanation,
        .workflow_context = workflow_context,
        .source_context = CONTENT_TYPE_RULE_ID,
        .item_type = CoverageItemType::FILE,
    };
    // An unknown extension keeps the defaults. A non-regular entry stays excluded but becomes an
    // item. An unread file stays a file but moves to COULD_NOT_READ.
    switch (gap.kind) {
    case ContentTypeGapKind::UnknownExtension:
        break;
    case ContentTypeGapKind::NotRegularFile:
        entry.reason_code = CONTENT_TYPE_NOT_REGULAR_CODE;
        entry.item_type = CoverageItemType::ITEM;
        break;
    case ContentTypeGapKind::NotRead:
        entry.category = CoverageCategory::COULD_NOT_READ;
        entry.reason_code = CONTENT_TYPE_NOT_READ_CODE;
        break;
    }
    return entry;
}

} // namespace norvale

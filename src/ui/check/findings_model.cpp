/*
 * Presents a shared vector of audit findings as a five-column Qt table model with a severity
 * filter and a text search. set_findings resets the filter and query, counts findings per severity
 * and folds one search string per finding, all inside a model reset; apply_filter stores a new
 * filter and folded query and asks the base model to refilter. item_shown and compare_items answer
 * the SortableRowsModel hooks per finding index, and finding_at maps a visible row through item_at
 * back to a finding. Each severity maps to a slot from 0 to 2 that indexes the counts, the icons
 * and the looks table, so all three must keep the FAIL, WARN, INFO order.
 */
#include "ui/check/findings_model.h"

#include "profiles/rule_kinds.h"
#include "support/text.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"

#include <QBrush>
#include <QColor>

#include <map>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// One entry per severity slot; severity_slot decides which entry a finding uses.
struct SeverityLook {
    QString text;
    QColor background;
    QColor foreground;
    QString glyph;
};

// FAIL, WARN, INFO: the severity cell's text, colours and glyph.
const std::array<SeverityLook, 3>& severity_looks() {
    // Built on the first call and kept, so the THEME colours are read once and later changes to
    // THEME do not reach it.
    static const std::array<SeverityLook, 3> looks{{
        {u"FAIL"_s, QColor(THEME.row_fail_background), QColor(THEME.row_fail_text), u"error"_s},
        {u"WARN"_s, QColor(THEME.row_warn_background), QColor(THEME.row_warn_text), u"warning"_s},
        {u"INFO"_s, QColor(THEME.row_info_background), QColor(THEME.row_info_text), u"info"_s},
    }};
    return looks;
}

// Splits on underscores, dropping empty parts, and capitalises only the first letter of each word:
// "MAX__file_size" gives "Max File Size".
QString title_case_words(const QString& rule_id) {
    QStringList words;
    for (const QString& word : rule_id.split(u'_', Qt::SkipEmptyParts)) {
        words << word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

} // namespace

QString to_string(IssueFilter filter) {
    switch (filter) {
    case IssueFilter::All:
        return u"All"_s;
    case IssueFilter::Fail:
        return u"Fail"_s;
    case IssueFilter::Warn:
        return u"Warn"_s;
    case IssueFilter::Info:
        return u"Info"_s;
    }
    // Reached only for a value outside the four enumerators.
    return u"All"_s;
}

// Matching is exact and case-sensitive, so "fail" or "" give All; the four names round-trip with
// to_string.
IssueFilter parse_issue_filter(const QString& text) {
    if (text == u"Fail"_s) {
        return IssueFilter::Fail;
    }
    if (text == u"Warn"_s) {
        return IssueFilter::Warn;
    }
    if (text == u"Info"_s) {
        return IssueFilter::Info;
    }
    return IssueFilter::All;
}

QString friendly_rule_label(const QString& rule_id) {
    const RuleKind* kind = find_rule_kind(rule_id);
    // Rule ids without a known kind still get a readable label, for example "extra_files" becomes
    // "Extra Files".
    return kind ? kind->findings_label : title_case_words(rule_id);
}

QString finding_search_text(const AuditIssue& issue) {
    // Absent optional fields add empty lines. Joining with line feeds keeps a query without one
    // from matching across the end of one field and the start of the next.
    const QStringList parts{issue.title,
                            issue.explanation,
                            issue.relative_path.value_or(QString()),
                            friendly_rule_label(issue.rule_id),
                            issue.rule_id,
                            to_string(issue.issue_code),
                            issue.expected.value_or(QString()),
                            issue.actual.value_or(QString())};
    return fold_case(parts.join(u'\n'));
}

FindingsModel::FindingsModel(QObject* parent)
    : SortableRowsModel(parent) {
    // One icon per slot, drawn once at 16 pixels in the slot's foreground colour and reused for
    // every row.
    for (std::size_t slot = 0; slot < m_icons.size(); ++slot) {
        const SeverityLook& look = severity_looks()[slot];
        m_icons[slot] = make_glyph_icon(look.glyph, look.foreground, 16);
    }
}

FindingsModel::~FindingsModel() = default;

// The slot doubles as the severity sort rank, FAIL first.
int FindingsModel::severity_slot(Severity severity) {
    switch (severity) {
    case Severity::FAIL:
        return 0;
    case Severity::WARN:
        return 1;
    case Severity::INFO:
        return 2;
    }
    return 0;
}

void FindingsModel::set_findings(std::shared_ptr<const std::vector<AuditIssue>> findings) {
    // Every step runs between beginResetModel and endResetModel, so views never read counts or
    // texts that belong to the old findings.
    beginResetModel();
    m_findings = std::move(findings);
    m_counts = {};
    m_search_texts.clear();
    m_filter = IssueFilter::All;
    m_folded_query.clear();
    if (m_findings) {
        m_search_texts.reserve(m_findings->size());
        for (const AuditIssue& issue : *m_findings) {
            // Counts and search texts are filled in findings order, so m_search_texts[i] belongs
            // to finding i; findings FAIL, INFO, FAIL give counts {2, 0, 1}.
            ++m_counts[static_cast<std::size_t>(severity_slot(issue.severity))];
            m_search_texts.push_back(finding_search_text(issue));
        }
    }
    // Called before endResetModel so that the base model's row order matches the new findings when
    // views read it again.
    order_items();
    endResetModel();
}

void FindingsModel::clear() {
    // Also puts the filter back to All and clears the query.
    set_findings(nullptr);
}

void FindingsModel::apply_filter(IssueFilter filter, const QString& query) {
    m_filter = filter;
    // Folded with the same fold_case as the search texts, so "  ReadMe " matches a path
    // "docs/README.md"; a query of only spaces keeps every row the filter keeps.
    m_folded_query = fold_case(query.trimmed());
    refilter();
}

int FindingsModel::item_count() const {
    return total_count();
}

bool FindingsModel::item_shown(int item) const {
    // Reads m_findings without a check; item must be below item_count(), which is 0 when there are
    // no findings.
    const Severity severity = (*m_findings)[static_cast<std::size_t>(item)].severity;
    const bool kept = m_filter == IssueFilter::All ||
                      (m_filter == IssueFilter::Fail && severity == Severity::FAIL) ||
                      (m_filter == IssueFilter::Warn && severity == Severity::WARN) ||
                      (m_filter == IssueFilter::Info && severity == Severity::INFO);
    return kept && (m_folded_query.isEmpty() ||
                    m_search_texts[static_cast<std::size_t>(item)].contains(m_folded_query));
}

int FindingsModel::compare_items(int column, int a, int b) const {
    const AuditIssue& left = (*m_findings)[static_cast<std::size_t>(a)];
    const AuditIssue& right = (*m_findings)[static_cast<std::size_t>(b)];
    switch (column) {
    case SeverityColumn:
        // A negative, zero or positive result orders a before b, ties or after; FAIL against INFO
        // gives 0 - 2 = -2.
        return severity_slot(left.severity) - severity_slot(right.severity);
    case ProblemColumn:
        return compare_natural_text(left.title, right.title);
    case PathColumn:
        return compare_cells(ColumnOrder::Path, {}, left.relative_path.value_or(QString()),
                             right.relative_path.value_or(QString()));
    case ExplanationColumn:
        return compare_natural_text(left.explanation, right.explanation);
    case IssueCodeColumn:
        return compare_cells(ColumnOrder::Path, {}, to_string(left.issue_code), to_string(right.issue_code));
    // Unknown columns compare as equal.
    default:
        return 0;
    }
}

int FindingsModel::total_count() const {
    return m_findings ? static_cast<int>(m_findings->size()) : 0;
}

int FindingsModel::count_of(Severity severity) const {
    // Counts all findings of the result, not only the rows the filter shows.
    return m_counts[static_cast<std::size_t>(severity_slot(severity))];
}

const AuditIssue& FindingsModel::finding_at(int row) const {
    // row is a visible row; it must lie in 0..visible_count()-1 because nothing here checks it.
    return (*m_findings)[static_cast<std::size_t>(item_at(row))];
}

int FindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const {
    // The range check comes first because finding_at does no bounds check.
    if (!index.isValid() || index.row() < 0 || index.row() >= visible_count()) {
        return {};
    }
    const AuditIssue& issue = finding_at(index.row());
    const auto slot = static_cast<std::size_t>(severity_slot(issue.severity));
    const int column = index.column();
    // Tool tips repeat the cell text, so text cut off in a narrow column can be read by hovering;
    // the severity cell has no tool tip.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (column) {
        case SeverityColumn:
            return role == Qt::DisplayRole ? severity_looks()[slot].text : QVariant();
        case ProblemColumn:
            return issue.title;
        case PathColumn:
            return issue.relative_path.value_or(QString());
        case ExplanationColumn:
            return issue.explanation;
        case IssueCodeColumn:
            return to_string(issue.issue_code);
        default:
            return {};
        }
    }
    // Alignment, colours and icon apply only to the severity cell; other columns keep the view's
    // defaults.
    if (column != SeverityColumn) {
        return {};
    }
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QBrush(severity_looks()[slot].background);
    case Qt::ForegroundRole:
        return QBrush(severity_looks()[slot].foreground);
    case Qt::DecorationRole:
        return m_icons[slot];
    default:
        return {};
    }
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const std::array<QString, COLUMN_COUNT> headers{u"Severity"_s, u"Problem"_s, u"File / Folder"_s,
                                                           u"Explanation"_s, u"Issue Code"_s};
    // Sections outside 0..4 get no header text.
    return section >= 0 && section < COLUMN_COUNT ? QVariant(headers[static_cast<std::size_t>(section)])
                                                  : QVariant();
}

} // namespace norvale

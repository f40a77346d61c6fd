#pragma once

#include "core/audit_issue.h"
#include "ui/widgets/sortable_rows_model.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace norvale {

// The severity filter of the Check page's findings list.
enum class IssueFilter { All, Fail, Warn, Info };
QString to_string(IssueFilter filter); // "All", "Fail", "Warn", "Info"
// "All" for anything that is not one of the four names.
IssueFilter parse_issue_filter(const QString& text);

// The readable name of a rule id as the findings search knows it ("Required files", ...); any other id
// becomes its words in title case.
QString friendly_rule_label(const QString& rule_id);

// The case-folded text a search query is looked for in: title, explanation, path, rule label, rule id,
// issue code, expected and actual value, joined by line feeds.
QString finding_search_text(const AuditIssue& issue);

// The findings of one completed check as a table ("Severity", "Problem", "File / Folder", "Explanation",
// "Issue Code"), showing the rows a severity filter and a search keep, in the delivered order or sorted by
// a column (severity by rank, paths and codes in the product's path order, texts with numbers by value).
// The findings are shared with the result, never copied; rows are an index into them, so 100,000 findings
// cost one vector of row numbers rather than one widget each.
class FindingsModel final : public SortableRowsModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindingsModel)

public:
    enum Column { SeverityColumn = 0, ProblemColumn, PathColumn, ExplanationColumn, IssueCodeColumn };
    static constexpr int COLUMN_COUNT = 5;

    explicit FindingsModel(QObject* parent = nullptr);
    ~FindingsModel() override;

    // Takes the findings (absent: none), prepares their search texts and shows every one of them.
    void set_findings(std::shared_ptr<const std::vector<AuditIssue>> findings);
    void clear();
    // Keeps the findings of the filter that contain the case-folded, trimmed query.
    void apply_filter(IssueFilter filter, const QString& query);

    int total_count() const;
    int visible_count() const { return shown_count(); }
    int count_of(Severity severity) const;
    const AuditIssue& finding_at(int row) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int item_count() const override;
    bool item_shown(int item) const override;
    int compare_items(int column, int a, int b) const override;

private:
    static int severity_slot(Severity severity);

    std::shared_ptr<const std::vector<AuditIssue>> m_findings;
    IssueFilter m_filter = IssueFilter::All;
    QString m_folded_query;
    std::array<int, 3> m_counts{}; // FAIL, WARN, INFO
    // Folded once per result, so that each search is a plain scan while the user types.
    std::vector<QString> m_search_texts;
    std::array<QIcon, 3> m_icons;
};

} // namespace norvale

/*
 * Shows the findings of the last check in a table, with a severity combo, a search field and a
 * reset button. Above them sit a scope line that counts findings by severity and a line that
 * explains an empty result. show_findings, clear_findings and reset each set m_checked and the
 * model's contents and then call refresh. refresh first rebuilds the combo's choices from the
 * counts and then re-applies the filter, so the filter always reads the new combo. A change of
 * severity filters at once, while typing in the search field is held back by a 120 ms single-shot
 * timer. m_checked separates "not checked yet" from "checked and nothing found".
 */
#include "ui/check/check_findings_panel.h"

#include "ui/check/check_button.h"
#include "ui/check/findings_table.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

CheckFindingsPanel::CheckFindingsPanel(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"issuesPanel"_s);
    m_findings = new FindingsModel(this);
    m_search_timer = new QTimer(this);
    // Each keystroke calls start, which restarts a running timer. Filtering therefore runs once,
    // 120 ms after the last keystroke.
    m_search_timer->setSingleShot(true);
    m_search_timer->setInterval(120);
    connect(m_search_timer, &QTimer::timeout, this, [this] { apply_filters(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* heading = new QHBoxLayout();
    heading->addWidget(make_label(u"Issues"_s, u"sectionTitle"_s, this, LabelOption::KeepIntrinsicWidth));
    m_issue_scope =
        make_label(u"Not checked yet"_s, u"checkIssueScope"_s, this, LabelOption::KeepIntrinsicWidth);
    m_issue_scope->setStyleSheet(themed_sheet(u"color: @detail_text@;"_s));
    // Stretch 1 lets the scope line take the spare width, which pushes the Filters button to the
    // right edge.
    heading->addWidget(m_issue_scope, 1);
    m_filters_button = make_check_button(u"Filters"_s, u"checkFiltersButton"_s, this);
    // The button is checkable so that its toggled state drives whether the filter row is shown.
    m_filters_button->setCheckable(true);
    m_filters_button->setAccessibleName(u"Show or hide issue filters and search"_s);
    heading->addWidget(m_filters_button);
    layout->addLayout(heading);

    m_filter_row = new QWidget(this);
    m_filter_row->setObjectName(u"checkFilterRow"_s);
    auto* filters = new QHBoxLayout(m_filter_row);
    filters->setContentsMargins(0, 0, 0, 0);
    m_filter_status = make_label({}, u"checkFilterStatus"_s, m_filter_row, LabelOption::WordWrap);
    m_filter_combo = new QComboBox(m_filter_row);
    m_filter_combo->setObjectName(u"checkIssueFilter"_s);
    m_filter_combo->setAccessibleName(u"Issue severity filter"_s);
    m_search_edit = new QLineEdit(m_filter_row);
    m_search_edit->setObjectName(u"checkIssueSearch"_s);
    m_search_edit->setPlaceholderText(u"Search issue text or path"_s);
    m_search_edit->setAccessibleName(u"Search issue text or path"_s);
    m_search_edit->setClearButtonEnabled(true);
    m_reset_button = make_check_button(u"Reset"_s, u"checkIssueResetButton"_s, m_filter_row);
    filters->addWidget(m_filter_status, 1);
    filters->addWidget(m_filter_combo);
    filters->addWidget(m_search_edit, 1);
    filters->addWidget(m_reset_button);
    // The filter row stays hidden until Filters is toggled on, even while a filter is active.
    m_filter_row->hide();
    layout->addWidget(m_filter_row);

    m_empty_state = make_label({}, u"checkIssuesEmpty"_s, this, LabelOption::WordWrap);
    m_empty_state->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    // The empty-state line and the table both start hidden, and apply_filters decides which of
    // them to show.
    m_empty_state->hide();
    layout->addWidget(m_empty_state);
    m_table = new ResultsTable(m_findings, this);
    m_table->hide();
    layout->addWidget(m_table);

    connect(m_filters_button, &QPushButton::toggled, this, [this](bool shown) {
        m_filter_row->setVisible(shown);
        m_filters_button->setText(shown ? u"Hide filters"_s : u"Filters"_s);
    });
    // A new severity filters at once. Any pending search is stopped first, so the same filter does
    // not run a second time when the timer fires.
    connect(m_filter_combo, &QComboBox::currentTextChanged, this, [this] {
        m_search_timer->stop();
        apply_filters();
    });
    // Only the timer is restarted here, but the Reset button is updated at once so it becomes
    // enabled with the first character typed.
    connect(m_search_edit, &QLineEdit::textChanged, this, [this] {
        m_search_timer->start();
        update_reset_enabled();
    });
    // The quiet reset blocks the widgets' signals, so this single apply_filters runs instead of
    // one run per changed control.
    connect(m_reset_button, &QPushButton::clicked, this, [this] {
        reset_filters_quietly();
        apply_filters();
    });
}

void CheckFindingsPanel::show_findings(std::shared_ptr<const std::vector<AuditIssue>> findings) {
    m_checked = true;
    m_findings->set_findings(std::move(findings));
    refresh();
}

// Unlike reset below, this leaves the severity and the search as they are. A later show_findings
// is then filtered the same way.
void CheckFindingsPanel::clear_findings() {
    m_checked = false;
    m_findings->clear();
    refresh();
}

void CheckFindingsPanel::reset() {
    m_checked = false;
    m_findings->clear();
    reset_filters_quietly();
    refresh();
}

void CheckFindingsPanel::refresh() {
    refresh_filter_controls();
    apply_filters();
}

IssueFilter CheckFindingsPanel::selected_filter() const {
    // The combo holds only "All", "Fail", "Warn" or "Info", as set in refresh_filter_controls.
    return parse_issue_filter(m_filter_combo->currentText());
}

QString CheckFindingsPanel::search_query() const {
    // Trimmed, so a query of spaces alone counts as no search, both for filtering and for enabling
    // Reset.
    return m_search_edit->text().trimmed();
}

// The timer is stopped so that a pending search does not fire after the reset. The blockers keep
// these changes from triggering filtering, and callers apply the filters themselves afterwards.
void CheckFindingsPanel::reset_filters_quietly() {
    m_search_timer->stop();
    const QSignalBlocker combo_blocker(m_filter_combo);
    const QSignalBlocker search_blocker(m_search_edit);
    const int all = m_filter_combo->findText(u"All"_s);
    // The combo is empty until the first refresh_filter_controls, because the constructor adds no
    // items. findText then returns -1 and the index is left alone.
    if (all >= 0) {
        m_filter_combo->setCurrentIndex(all);
    }
    m_search_edit->clear();
}

void CheckFindingsPanel::refresh_filter_controls() {
    const int total = m_findings->total_count();
    const int fail = m_findings->count_of(Severity::FAIL);
    const int warn = m_findings->count_of(Severity::WARN);
    const int info = m_findings->count_of(Severity::INFO);
    // "Not checked yet" appears only when there are no findings and no completed check. A check
    // with no findings gives "All 0". For example, 5 findings with 2 FAIL, 3 WARN and 0 INFO give
    // "All 5 | Fail 2 | Warn 3".
    if (total == 0 && !m_checked) {
        m_issue_scope->setText(u"Not checked yet"_s);
    } else {
        QStringList parts{u"All %1"_s.arg(total)};
        if (fail > 0) {
            parts << u"Fail %1"_s.arg(fail);
        }
        if (warn > 0) {
            parts << u"Warn %1"_s.arg(warn);
        }
        if (info > 0) {
            parts << u"Info %1"_s.arg(info);
        }
        m_issue_scope->setText(parts.join(u" | "_s));
    }
    // Only severities that have findings are offered, so a choice never leads to an empty table by
    // severity alone.
    QStringList offered{u"All"_s};
    if (fail > 0) {
        offered << u"Fail"_s;
    }
    if (warn > 0) {
        offered << u"Warn"_s;
    }
    if (info > 0) {
        offered << u"Info"_s;
    }
    // The selection is read before clear empties the combo. The blocker stops the rebuild from
    // emitting currentTextChanged and filtering early, because refresh applies the filters right
    // after this.
    const QString selected = m_filter_combo->currentText();
    const QSignalBlocker blocker(m_filter_combo);
    m_filter_combo->clear();
    m_filter_combo->addItems(offered);
    // The previous choice is kept if it is still offered, and otherwise "All" at index 0 is
    // chosen. For example, "Info" selected with no INFO findings left gives indexOf -1, then max
    // 0, so "All" is selected.
    m_filter_combo->setCurrentIndex(static_cast<int>(std::max<qsizetype>(offered.indexOf(selected), 0)));
}

void CheckFindingsPanel::apply_filters() {
    const IssueFilter filter = selected_filter();
    const QString query = search_query();
    m_findings->apply_filter(filter, query);
    const int total = m_findings->total_count();
    const int visible = m_findings->visible_count();

    // The status line is shown only while a search or a severity other than All narrows the list.
    const bool filtered = !query.isEmpty() || filter != IssueFilter::All;
    // For example, 3 visible of 10 with Warn and the search "tmp" give "Showing 3 of 10 issues |
    // Filter: Warn | Search: tmp".
    QString status = u"Showing %1 of %2 issues | Filter: %3"_s.arg(visible).arg(total).arg(to_string(filter));
    if (!query.isEmpty()) {
        status += u" | Search: "_s + query;
    }
    m_filter_status->setText(status);
    m_filter_status->setVisible(filtered);

    // Nothing to say before the first check, nor while findings are shown.
    const bool explain_empty = total == 0 ? m_checked : visible == 0;
    if (explain_empty) {
        m_empty_state->setText(total == 0 ? u"No issues found."_s : u"No findings match this filter."_s);
    }
    m_empty_state->setVisible(explain_empty);
    // The table is shown only when it has rows to show. Its height is recomputed after every
    // filter, because the number of visible rows may have changed.
    m_table->setVisible(visible > 0);
    m_table->update_height();
    update_reset_enabled();
}

void CheckFindingsPanel::update_reset_enabled() {
    // Reset is enabled only while there is something to reset: a non-blank search or a severity
    // other than All.
    m_reset_button->setEnabled(!search_query().isEmpty() || selected_filter() != IssueFilter::All);
}

} // namespace norvale

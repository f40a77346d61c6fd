/*
 * Builds the "Save Reports" frame: three result buttons that start disabled and only re-emit their
 * clicks as signals, a collapsed note on the report formats, and a collapsed "Coverage and
 * technical details" section. That section gathers the counts line, the labels owned by a
 * CoverageLabels helper, two fixed notes, the coverage warning and the hidden "More Saved Version
 * counts" section. more_counts hands that section's host, layout and section to the result panel,
 * which fills it and shows or hides it. set_counts and show_coverage fall back to their "unknown"
 * state when given no value.
 */
#include "ui/compare/comparison_reports_panel.h"

#include "ui/compare/compare_widgets.h"
#include "ui/theme/theme.h"
#include "ui/widgets/coverage_labels.h"
#include "ui/widgets/expandable_details.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/metric_cards_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// This is also the fallback in set_counts, so passing an empty optional puts the start-up text
// back.
const QString INITIAL_COUNTS = u"Counts not yet calculated"_s;
// Given to CoverageLabels as its first summary and exceptions text, so the section reads as
// unknown before any comparison has run.
const QString INITIAL_COVERAGE_SUMMARY =
    u"Coverage summary: Files discovered now: Unknown | Folders discovered now: Unknown | Files inventoried "
    u"now: Unknown | Folders inventoried now: Unknown"_s;
const QString INITIAL_COVERAGE_EXCEPTIONS =
    u"Coverage exceptions: Excluded: Not available | Skipped: Unknown | Could not read: Unknown | "
    u"Unavailable: Unknown | Errors: Unknown"_s;

} // namespace

ComparisonReportsPanel::ComparisonReportsPanel(std::function<QString(const QString&)> shorten_warning,
                                               QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"compareReportsPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(make_label(u"Save Reports"_s, u"sectionTitle"_s, this, LabelOption::PlainText));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_csv_button = make_compare_button(u"Save CSV Report"_s, u"compareSaveCsvButton"_s, this);
    m_csv_button->setToolTip(u"Exports full file-change rows with header row 1; coverage evidence remains in "
                             u"the results panel."_s);
    m_html_button = make_compare_button(u"Save HTML Report"_s, u"compareSaveHtmlButton"_s, this);
    m_html_button->setToolTip(
        u"Save a completed, current comparison as a self-contained offline HTML report."_s);
    m_details_button = make_compare_button(u"Open Comparison Details"_s, u"compareDetailsButton"_s, this);
    // All three buttons start disabled; set_results_enabled switches them together.
    for (QPushButton* button : {m_csv_button, m_html_button, m_details_button}) {
        button->setEnabled(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* format_text = make_label(
        u"Save Comparison CSV exports file-change data with spreadsheet headers on row 1: old/new paths, "
        u"file "
        u"sizes, and SHA-256 fingerprints. This on-screen table is a simplified view, so its row numbers are "
        u"result positions (the first result appears on spreadsheet row 2). HTML saves the completed "
        u"comparison "
        u"as an offline report. Coverage warnings and full coverage evidence remain available in the Compare "
        u"results panel; use Coverage and technical details for full evidence, or Open Comparison Details "
        u"for "
        u"full file-change review."_s,
        u"helperText"_s, this, LabelOption::PlainText);
    // The long format note sits inside a collapsed section, so only its heading takes room.
    layout->addWidget(build_expandable_details(u"Report format details"_s, {format_text}, this));

    m_counts_label = make_label(INITIAL_COUNTS, u"compareCountsLabel"_s, this, LabelOption::PlainText);
    // CoverageLabels owns the summary, exceptions, note and preview labels; this panel only places
    // them in the details section below.
    m_coverage = new CoverageLabels({u"compare"_s, INITIAL_COVERAGE_SUMMARY, INITIAL_COVERAGE_EXCEPTIONS,
                                     LabelOption::PlainText, false, u"compareCoveragePreview"_s},
                                    this);
    auto* totals_note =
        make_label(u"Coverage totals describe recorded comparison evidence. In live compare, "
                   u"totals are across Folder A and Folder B; in saved-record compare, current "
                   u"filesystem totals may be unknown."_s,
                   u"helperText"_s, this, LabelOption::PlainText);
    auto* entries_note =
        make_label(u"Coverage exception counts are recorded evidence entries, not unique-file "
                   u"counts or a partition of all files."_s,
                   u"helperText"_s, this, LabelOption::PlainText);
    m_coverage_warning = make_label(QString(), u"compareCoverageWarning"_s, this, LabelOption::PlainText);
    m_coverage_warning->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    // After this hand-over, m_coverage sets the warning's text through shorten_warning.
    m_coverage->set_warning(m_coverage_warning, std::move(shorten_warning));
    // Every evidence line is made selectable, so counts and coverage text can be copied.
    for (QLabel* label : {m_counts_label, m_coverage->summary(), m_coverage->exceptions(), m_coverage->note(),
                          m_coverage_warning, m_coverage->preview()}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Hidden at start, because it has no text yet.
    m_coverage_warning->hide();

    m_more_counts_host = new QWidget(this);
    // Uses the same card width, column count and row stretch as the result panel's own cards, so
    // cards moved in here lay out the same way.
    m_more_counts_layout = new MetricCardsLayout(104, 1, m_more_counts_host);
    m_more_counts_layout->set_stretch_rows(true);
    m_more_counts_layout->setContentsMargins(0, 0, 0, 0);
    m_more_counts = build_expandable_details(u"More Saved Version counts"_s, {m_more_counts_host}, this);
    m_more_counts->setObjectName(u"compareMoreCounts"_s);
    // Stays hidden until ComparisonResultPanel::place_cards moves side cards into it on a compact
    // saved-record page; that method sets its visibility.
    m_more_counts->hide();

    // The widgets appear in this order, with the overflow section last, nested inside the coverage
    // details.
    m_coverage_details = build_expandable_details(
        u"Coverage and technical details"_s,
        {m_counts_label, m_coverage->summary(), m_coverage->exceptions(), totals_note, entries_note,
         m_coverage->note(), m_coverage_warning, m_coverage->preview(), m_more_counts},
        this);
    layout->addWidget(m_coverage_details);

    // The panel saves nothing itself; each button only forwards its click as a signal for the page
    // to handle.
    connect(m_csv_button, &QPushButton::clicked, this, &ComparisonReportsPanel::csv_requested);
    connect(m_html_button, &QPushButton::clicked, this, &ComparisonReportsPanel::html_requested);
    connect(m_details_button, &QPushButton::clicked, this, &ComparisonReportsPanel::details_requested);
}

// The same three buttons that set_results_enabled switches.
QList<QPushButton*> ComparisonReportsPanel::result_buttons() const {
    return {m_csv_button, m_html_button, m_details_button};
}

void ComparisonReportsPanel::set_results_enabled(bool enabled) {
    for (QPushButton* button : {m_csv_button, m_html_button, m_details_button}) {
        button->setEnabled(enabled);
    }
}

const std::vector<CheckCoverageDetailRow>& ComparisonReportsPanel::coverage_rows() const {
    return m_coverage->rows();
}

// Non-owning pointers; place_cards reparents cards into the host and shows or hides the section.
MetricCardsOverflow ComparisonReportsPanel::more_counts() const {
    return {m_more_counts_host, m_more_counts_layout, m_more_counts};
}

void ComparisonReportsPanel::set_live(bool live) {
    // Only the label changes; in both modes the button still emits details_requested. The
    // accessible name is copied so it matches the new text.
    m_details_button->setText(live ? u"Open Comparison Details"_s : u"Open Saved Versions Details"_s);
    m_details_button->setAccessibleName(m_details_button->text());
}

void ComparisonReportsPanel::set_counts(const std::optional<QString>& counts) {
    m_counts_label->setText(counts.value_or(INITIAL_COUNTS));
}

// An empty optional resets the labels instead of showing an empty display.
void ComparisonReportsPanel::show_coverage(const std::optional<CheckCoverageDisplay>& display) {
    if (!display) {
        m_coverage->reset();
        return;
    }
    m_coverage->show_display(*display);
}

} // namespace norvale

/*
 * Keeps one page's coverage labels (summary, exceptions, note and an optional preview), plus an
 * optional warning label, in step with a CheckCoverageDisplay. The constructor creates the labels
 * from the Setup. set_warning attaches the page's warning label and an optional shortening
 * function. show_display fills every label and keeps the display's detail rows and details note.
 * reset brings back the Setup's initial texts and clears whatever show_display stored.
 */
#include "ui/widgets/coverage_labels.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

CoverageLabels::CoverageLabels(const Setup& setup, QWidget* parent)
    : QObject(parent)
    , m_setup(setup) {
    // Each name joins the Setup's page prefix to a fixed suffix; for example, page "Verify" gives
    // "VerifyCoverageSummary".
    m_summary = make_label(setup.initial_summary, setup.page + u"CoverageSummary"_s, parent, setup.options);
    m_exceptions =
        make_label(setup.initial_exceptions, setup.page + u"CoverageExceptions"_s, parent, setup.options);
    m_note = make_label(QString(), setup.page + u"CoverageNote"_s, parent, setup.options);
    m_note->hide();
    // The preview label exists only when the Setup names one, so every later use checks m_preview
    // for null first.
    if (!setup.preview_name.isEmpty()) {
        m_preview = make_label(QString(), setup.preview_name, parent, setup.options);
        m_preview->hide();
    }
}

// Until this is called, m_warning is null and both show_display and reset leave warnings alone.
void CoverageLabels::set_warning(QLabel* warning, std::function<QString(const QString&)> shorten) {
    m_warning = warning;
    m_shorten = std::move(shorten);
}

void CoverageLabels::show_display(const CheckCoverageDisplay& display) {
    m_summary->setText(display.summary_text);
    m_exceptions->setText(display.exceptions_text);
    // The Setup decides whether the note shows the details note or the workflow note. An absent
    // note becomes empty, which hides the label.
    const QString note = (m_setup.note_from_details ? display.details_note_text : display.workflow_note_text)
                             .value_or(QString());
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    if (m_warning != nullptr) {
        if (display.warning_text && !display.warning_text->isEmpty()) {
            const QString& warning = *display.warning_text;
            // With a shortener, the short text is shown and the full warning goes to the tool tip
            // and accessible description. Without one, the full text is shown and those two keep
            // whatever they held before.
            m_warning->setText(m_shorten ? m_shorten(warning) : warning);
            if (m_shorten) {
                m_warning->setToolTip(warning);
                m_warning->setAccessibleDescription(warning);
            }
            m_warning->setVisible(true);
        } else {
            clear_warning();
        }
    }
    // Rows and the details note are stored even without a preview, so rows() can still hand them
    // out.
    m_rows = display.detail_rows;
    m_details_note = display.details_note_text;
    if (m_preview != nullptr) {
        const QString preview = coverage_preview_text(m_rows, m_details_note);
        m_preview->setText(preview);
        m_preview->setVisible(!preview.isEmpty());
    }
}

void CoverageLabels::reset() {
    m_summary->setText(m_setup.initial_summary);
    m_exceptions->setText(m_setup.initial_exceptions);
    m_note->clear();
    m_note->hide();
    if (m_warning != nullptr) {
        clear_warning();
    }
    if (m_preview != nullptr) {
        m_preview->clear();
        m_preview->hide();
    }
    m_rows.clear();
    m_details_note.reset();
}

void CoverageLabels::clear_warning() {
    m_warning->clear();
    m_warning->setToolTip(QString());
    m_warning->setAccessibleDescription(QString());
    m_warning->hide();
}

QString coverage_preview_text(const std::vector<CheckCoverageDetailRow>& rows,
                              const std::optional<QString>& details_note) {
    // With no rows, the preview is the details note alone, or empty when there is none.
    if (rows.empty()) {
        return details_note.value_or(QString());
    }
    QStringList lines{u"Coverage exception reasons (plain language):"_s};
    // At most three rows are listed; five rows give three lines followed by "- +2 more entries in
    // workflow details/report text".
    const std::size_t shown = std::min<std::size_t>(rows.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        lines << u"- %1 | %2 | %3"_s.arg(rows[i].category_label, rows[i].relative_path, rows[i].reason_text);
    }
    if (rows.size() > shown) {
        lines << u"- +%1 more entries in workflow details/report text"_s.arg(rows.size() - shown);
    }
    return lines.join(u'\n');
}

} // namespace norvale

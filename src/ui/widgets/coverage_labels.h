#pragma once

#include "ui/widgets/labels.h"
#include "workflows/coverage_display.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace norvale {

// What was and was not examined for one result, as the Check, Verify and Compare pages show it: the
// summary and exceptions lines, a note, the coverage warning and, where a page has one, a preview of the
// first exception rows. It makes and fills the labels; each page places them among its own details.
// Owned by the widget it is made for.
class CoverageLabels final : public QObject {
    Q_DISABLE_COPY_MOVE(CoverageLabels)

public:
    struct Setup {
        // The labels are named "<page>CoverageSummary", "<page>CoverageExceptions" and "<page>CoverageNote".
        QString page;
        QString initial_summary; // shown until a result arrives
        QString initial_exceptions;
        LabelOptions options;
        bool note_from_details = false; // the note shows the details note instead of the workflow note
        QString preview_name;           // empty when the page shows no preview
    };

    CoverageLabels(const Setup& setup, QWidget* parent);

    QLabel* summary() const { return m_summary; }
    QLabel* exceptions() const { return m_exceptions; }
    QLabel* note() const { return m_note; }
    QLabel* preview() const { return m_preview; } // null without a preview

    // The warning label lives where the page puts its warnings. With `shorten`, the label shows the short
    // text and keeps the whole warning as its tool tip and accessible description.
    void set_warning(QLabel* warning, std::function<QString(const QString&)> shorten = {});

    const std::vector<CheckCoverageDetailRow>& rows() const { return m_rows; }
    const std::optional<QString>& details_note() const { return m_details_note; }

    void show_display(const CheckCoverageDisplay& display);
    void reset();

private:
    void clear_warning();

    Setup m_setup;
    QLabel* m_summary = nullptr;
    QLabel* m_exceptions = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_warning = nullptr;
    std::function<QString(const QString&)> m_shorten;
    std::vector<CheckCoverageDetailRow> m_rows;
    std::optional<QString> m_details_note;
};

// "Coverage exception reasons (plain language):" with at most three rows, or the details note.
QString coverage_preview_text(const std::vector<CheckCoverageDetailRow>& rows,
                              const std::optional<QString>& details_note);

} // namespace norvale

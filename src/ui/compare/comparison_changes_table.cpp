/*
 * A table of comparison changes over a ComparisonTableModel, with a muted note above it for the
 * empty state. The page feeds rows through set_rows, swaps the header wording between live and
 * saved with set_live, and calls fit when the layout changes. set_rows and set_live re-fit the
 * first column to its labels; set_rows and fit reset the table's minimum height from the room left
 * on screen. configure_columns sets the resize modes and starts watching the two path columns:
 * once the user drags either of them, fit_path_columns leaves both as they are.
 */
#include "ui/compare/comparison_changes_table.h"

#include "ui/compare/comparison_table_model.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/table_fit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Row heights in pixels, chosen in fit: 30 normally, 27 compact in live mode, 24 compact in saved
// mode.
constexpr int ROW_HEIGHT = 30;
constexpr int COMPACT_LIVE_ROW_HEIGHT = 27;
constexpr int COMPACT_SAVED_ROW_HEIGHT = 24;
// Lower bound in pixels for each path column when fit_path_columns sizes them.
constexpr int PATH_COLUMN_MINIMUM = 132;
// Room kept in view with the table: the reports panel's first line.
constexpr int ROOM_RESERVE = 48;

// The live-mode note shown before any run; reset puts it back.
const QString LIVE_EMPTY_TEXT =
    u"Run Compare to review differences between the current Folder A and Folder B contents."_s;

} // namespace

ComparisonChangesTable::ComparisonChangesTable(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_empty_label = make_label(LIVE_EMPTY_TEXT, u"compareFindingsEmpty"_s, this, LabelOption::PlainText);
    m_empty_label->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    layout->addWidget(m_empty_label);

    // The model starts with the live headers; set_live swaps them for the saved wording.
    m_model = new ComparisonTableModel({u"Change"_s, u"Folder A"_s, u"Folder B"_s, u"Details"_s}, true, this);
    m_table = new QTableView(this);
    m_table->setObjectName(u"compareResultsTable"_s);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->setVisible(false);
    // Fixed, uniform rows: the view never measures the rows, so 100,000 of them stay responsive.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    m_table->setToolTip(u"Click a column header to sort. Select changes and press Ctrl+C to copy them, or "
                        u"right-click to export the visible rows or show a file in its folder. Hover over a "
                        u"cell for its full text."_s);
    m_table->setAccessibleDescription(u"Folder comparison findings. Select rows and press Ctrl+C to copy "
                                      u"their complete text; hover for full paths and details."_s);
    layout->addWidget(m_table, 1);
}

void ComparisonChangesTable::configure_columns() {
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setStretchLastSection(true);
    // fit_path_columns raises m_fitting_path_columns around its own resizes, so only a resize of
    // column 1 or 2 made while it is not fitting sets m_path_columns_user_resized.
    connect(header, &QHeaderView::sectionResized, this, [this](int index, int, int) {
        if (!m_fitting_path_columns && (index == 1 || index == 2)) {
            m_path_columns_user_resized = true;
        }
    });
    fit_change_column();
}

void ComparisonChangesTable::set_live(bool live) {
    m_model->set_headers(live ? QStringList{u"Change"_s, u"Folder A"_s, u"Folder B"_s, u"Details"_s}
                              : QStringList{u"Change Type"_s, u"Old"_s, u"New"_s, u"Details"_s});
    fit_change_column();
}

void ComparisonChangesTable::reset(bool live) {
    m_model->clear();
    m_empty_label->setText(LIVE_EMPTY_TEXT);
    // Reset shows the note only in live mode; in saved mode it stays hidden until show_empty_note.
    m_empty_label->setVisible(live);
}

void ComparisonChangesTable::set_rows(std::vector<QStringList> rows) {
    m_model->set_rows(std::move(rows));
    fit_change_column();
    fit_height();
}

void ComparisonChangesTable::show_empty_note(const QString& text) {
    m_empty_label->setText(text);
    m_empty_label->show();
}

void ComparisonChangesTable::set_empty_note_shown(bool shown) {
    m_empty_label->setVisible(shown);
}

void ComparisonChangesTable::fit(bool compact, bool live) {
    // Non-compact always gives 30; compact gives 27 for live and 24 for saved.
    const int row_height =
        !compact ? ROW_HEIGHT : (live ? COMPACT_LIVE_ROW_HEIGHT : COMPACT_SAVED_ROW_HEIGHT);
    m_table->verticalHeader()->setDefaultSectionSize(row_height);
    m_compact = compact;
    fit_height();
}

void ComparisonChangesTable::fit_height() {
    const int row_height = m_table->verticalHeader()->defaultSectionSize();
    // The floor is 120 px when compact, else five rows plus 40, e.g. 5 * 30 + 40 = 190.
    const int floor = m_compact ? 120 : 5 * row_height + 40;
    // The fitted height is for the room table_room leaves after the reserve, with every row at the
    // uniform height, plus 2 px; the larger of this and the floor becomes the minimum.
    const int rows = fitted_table_height(m_table, table_room(m_table, ROOM_RESERVE),
                                         [row_height](int) { return row_height; }) +
                     2;
    m_table->setMinimumHeight(std::max(floor, rows));
}

void ComparisonChangesTable::fit_change_column() {
    const QFontMetrics metrics(m_table->font());
    const QFontMetrics header_metrics(m_table->horizontalHeader()->font());
    // Starts from the header text's width plus 28 px of padding, so the column never clips its own
    // heading.
    int width = header_metrics.horizontalAdvance(m_model->headerData(0, Qt::Horizontal).toString()) + 28;
    std::set<QString> labels;
    // The scan stops once five distinct labels are collected; with fewer it reads every row, and a
    // label first seen after the fifth is not measured.
    for (const QStringList& row : m_model->rows()) {
        labels.insert(row.value(0));
        if (labels.size() >= 5) {
            break;
        }
    }
    for (const QString& label : labels) {
        // Each label's width plus 24 px padding is measured; the widest of these and the header
        // wins.
        width = std::max(width, metrics.horizontalAdvance(label) + 24);
    }
    m_table->horizontalHeader()->resizeSection(0, width);
}

void ComparisonChangesTable::fit_path_columns() {
    // After a user resize the path columns keep the user's widths.
    if (m_path_columns_user_resized) {
        return;
    }
    const int available = m_table->viewport()->width();
    // Each path column gets 31% of the viewport width less 190 px, at least 132: a 1000 px
    // viewport gives int(810 * 0.31) = 251, a 500 px one gives 96, raised to 132.
    const int width = std::max(PATH_COLUMN_MINIMUM, int((available - 190) * 0.31));
    // The flag brackets both resizes so the sectionResized handler does not take them for the
    // user's.
    m_fitting_path_columns = true;
    m_table->horizontalHeader()->resizeSection(1, width);
    m_table->horizontalHeader()->resizeSection(2, width);
    m_fitting_path_columns = false;
}

} // namespace norvale

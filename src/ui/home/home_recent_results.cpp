/*
 * Builds the Home panel that lists retained Check outcomes in a five-column read-only table and
 * shows one row's details in a non-modal dialog. fill passes the entries through
 * retained_recent_checks, derives display names, times and a details text per row, and stores each
 * details text in m_details at the same index as its table row. open_details and the current-cell
 * handler read m_details by row. fit_columns hides or sizes columns for the page width and reports
 * a change of width class, so the caller can run fill again with the matching narrow flag.
 */
#include "ui/home/home_recent_results.h"

#include "ui/home/home_panel_header.h"
#include "ui/home/home_result_details_dialog.h"
#include "ui/home/home_workflow_icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/breakpoints.h"
#include "workflows/home_display_names.h"
#include "workflows/home_recent_checks.h"
#include "workflows/recent_check_time.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Height of every data row; fill also passes it to home_table_height so the table's fixed height
// is computed for rows of this size.
constexpr int ROW_HEIGHT = 32;
// Column indexes in the order of the header labels and of the cells built in fill; fit_columns and
// the delegate depend on this order.
enum Column { DateColumn, ActionColumn, FolderColumn, ProfileColumn, ResultColumn };
// Wide-layout widths indexed by Column, 603 pixels in total; the Result entry equals RESULT_WIDTH.
constexpr std::array<int, 5> WIDE_WIDTHS{155, 105, 90, 99, 154};
// Result column width in the narrow layout, also subtracted when the Folder column is sized to the
// page.
constexpr int RESULT_WIDTH = 154;

// The table's style sheet draws every item's background itself, over the item's own brush; the result
// cell paints its outcome tint and text instead (a selected row keeps the selection colours).
class OutcomeTintDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Cells without a background brush, and selected cells, use the default painting so selection
    // colours win; otherwise the tint fills the whole cell and the text is drawn centred and
    // elided.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only result cells that got a tint from outcome_tint carry a BackgroundRole brush.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (!background.isValid() || option.state.testFlag(QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // initStyleOption fills a local copy with the item's font and text; the incoming option is
        // left untouched.
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // A 5-pixel inset on each side keeps the text off the cell edges, and eliding uses this
        // narrower width.
        const QRect text_rect = option.rect.adjusted(5, 0, -5, 0);
        // save and restore keep the font and pen set here from leaking into other cells drawn with
        // the same painter.
        painter->save();
        painter->fillRect(option.rect, background.value<QBrush>());
        painter->setFont(item.font);
        // fill sets the foreground together with the background, so every tinted cell has a text
        // colour here.
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        painter->drawText(text_rect, Qt::AlignCenter,
                          QFontMetrics(item.font).elidedText(item.text, Qt::ElideRight, text_rect.width()));
        painter->restore();
    }
};

// The theme's background and text of a retained outcome's cell.
std::optional<std::pair<QString, QString>> outcome_tint(const QString& normalized_outcome) {
    // recent_outcome_colors decides whether an outcome is tinted at all; an untinted outcome gets
    // no brushes and is painted by default.
    if (!recent_outcome_colors(normalized_outcome)) {
        return std::nullopt;
    }
    if (normalized_outcome == u"PASS"_s) {
        return std::pair{THEME.row_pass_background, THEME.row_pass_text};
    }
    if (normalized_outcome == u"FAIL"_s) {
        return std::pair{THEME.row_fail_background, THEME.row_fail_text};
    }
    // Any tinted outcome other than PASS or FAIL falls back to the warning colours.
    return std::pair{THEME.row_warn_background, THEME.row_warn_text};
}

} // namespace

// dialog_parent is kept apart from the Qt parent; it becomes the details dialog's parent when
// open_details first creates it.
HomeRecentResults::HomeRecentResults(QWidget* dialog_parent, QWidget* parent)
    : QFrame(parent)
    , m_dialog_parent(dialog_parent) {
    setObjectName(u"homeRecentResultsPanel"_s);
    setToolTip(u"The existing local history retains at most one latest outcome per Folder + Profile pair. "
               u"Verify and Compare outcomes are not stored here."_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 8, 9, 8);
    layout->setSpacing(6);

    QHBoxLayout* header =
        home_panel_header(this, home_history_icon_pixmap(18), 20, u"Recent result history"_s,
                          u"Recent Check Results"_s, u"homeRecentResultsTitle"_s);
    m_scope = new QLabel(this);
    m_scope->setObjectName(u"homeRecentResultsScope"_s);
    m_scope->setToolTip(
        u"This preview uses the existing recent setup history, which keeps only the latest outcome for each "
        u"Folder + Profile pair. Repeating that pair replaces its prior entry. It is not a record of every "
        u"run; "
        u"Verify and Compare outcomes are not retained here."_s);
    // The note wraps rather than widening the panel past a narrow page.
    m_scope->setWordWrap(true);
    m_scope->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(m_scope);
    layout->addLayout(header);

    // Starts with no rows and the five columns named by Column.
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(u"homeRecentResultsTable"_s);
    m_table->setHorizontalHeaderLabels(
        {u"Date & Time"_s, u"Action"_s, u"Folder"_s, u"Profile"_s, u"Result"_s});
    QHeaderView* columns = m_table->horizontalHeader();
    // Interactive sections with no stretched last section, so column widths come only from
    // fit_columns.
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setMinimumSectionSize(64);
    columns->setFixedHeight(30);
    columns->setStretchLastSection(false);
    m_table->verticalHeader()->setVisible(false);
    // There is no vertical scroll bar; instead fill fixes the table height through
    // home_table_height for its row count.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel horizontal scrolling; the narrow layout resets the position to the left edge.
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    // The tint delegate is installed on the Result column only; the other columns keep the default
    // painting.
    m_table->setItemDelegateForColumn(ResultColumn, new OutcomeTintDelegate(m_table));
    m_table->setWordWrap(false);
    m_table->setAccessibleDescription(
        u"Retained Check outcomes only. Select a row and press Enter to open its read-only history details. "
        u"These rows do not reopen results or enable report exports."_s);
    m_table->setToolTip(
        u"Historical Check outcomes only. Folder contents may have changed since the recorded "
        u"check. Selecting a row does not reopen results or enable report exports."_s);
    layout->addWidget(m_table);
    // activated (Enter, or a click as the platform decides) opens the dialog for that row.
    connect(m_table, &QTableWidget::activated, this,
            [this](const QModelIndex& index) { open_details(index.row()); });
    // While the dialog exists, moving the current row replaces its text without showing it; the
    // bounds check rejects the -1 reported when the table is cleared.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_dialog && row >= 0 && row < m_details.size()) {
            m_dialog->set_details(m_details.at(row));
        }
    });

    m_empty = new QLabel(this);
    m_empty->setObjectName(u"homeRecentResultsEmpty"_s);
    m_empty->setWordWrap(true);
    layout->addWidget(m_empty);
}

void HomeRecentResults::fill(const std::vector<RecentCheckEntry>& entries, bool narrow) {
    // The rows shown are only the retained entries, not all of `entries`.
    const std::vector<RecentCheckEntry> kept = retained_recent_checks(entries);
    m_details.clear();
    m_table->setRowCount(0);
    // With nothing retained the table is hidden and m_details stays empty, so open_details ignores
    // every row.
    if (kept.empty()) {
        m_table->setVisible(false);
        m_scope->setText(u"Latest retained Check outcomes"_s);
        m_empty->setText(u"No retained Check outcomes yet."_s);
        m_empty->setVisible(true);
        return;
    }
    m_scope->setText(u"Latest retained outcomes; folder contents may have changed"_s);
    m_empty->setVisible(false);
    m_table->setVisible(true);

    // All paths are gathered first because home_unique_names works on the whole list; its result
    // is indexed by row below, so it must give one name per path, in the same order.
    QStringList folders;
    QStringList profiles;
    for (const RecentCheckEntry& entry : kept) {
        folders << entry.package_path;
        profiles << entry.profile_path;
    }
    const QStringList folder_names = home_unique_names(folders);
    const QStringList profile_names = home_unique_names(profiles);

    m_table->setRowCount(static_cast<int>(kept.size()));
    for (int row = 0; row < static_cast<int>(kept.size()); ++row) {
        const RecentCheckEntry& entry = kept.at(static_cast<std::size_t>(row));
        const RecentCheckTime time = recent_check_time(entry.checked_at, narrow);
        // A missing outcome becomes an empty string before it is normalized.
        const QString outcome = normalized_recent_outcome(entry.outcome.value_or(QString()));
        const QString details = recent_result_details(entry, folder_names.at(row), profile_names.at(row),
                                                      time.display, time.details);
        // Appended in row order, so m_details.at(row) always belongs to table row `row`.
        m_details << details;
        // The Action cell is always "Check Folder"; the cell order follows Column.
        const QStringList cells{time.display, u"Check Folder"_s, folder_names.at(row), profile_names.at(row),
                                outcome};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            item->setToolTip(details);
            item->setData(Qt::AccessibleDescriptionRole, details);
            if (column == ResultColumn) {
                item->setTextAlignment(Qt::AlignCenter);
                // Only an outcome with a tint gets brushes, which OutcomeTintDelegate then paints.
                if (const std::optional<std::pair<QString, QString>> tint = outcome_tint(outcome)) {
                    item->setBackground(QColor(tint->first));
                    item->setForeground(QColor(tint->second));
                }
            }
            m_table->setItem(row, column, item);
        }
        m_table->setRowHeight(row, ROW_HEIGHT);
    }
    m_table->setFixedHeight(home_table_height(m_table, static_cast<int>(kept.size()), ROW_HEIGHT));
}

bool HomeRecentResults::fit_columns(int page_width) {
    // Below WIDE_LAYOUT_WIDTH only Folder and Result stay visible.
    const bool narrow = page_width < WIDE_LAYOUT_WIDTH;
    if (narrow) {
        for (int column : {DateColumn, ActionColumn, ProfileColumn}) {
            m_table->setColumnHidden(column, true);
        }
        m_table->setColumnHidden(FolderColumn, false);
        m_table->setColumnHidden(ResultColumn, false);
        m_table->setColumnWidth(ResultColumn, RESULT_WIDTH);
        // The Folder column takes the width left after 52 pixels, the Result column and 2 more
        // pixels, with a floor of 160; for example page width 600 gives 600 - 52 - 154 - 2 = 392,
        // and 300 gives 92, raised to 160.
        m_table->setColumnWidth(FolderColumn, std::max(160, page_width - 52 - RESULT_WIDTH - 2));
        m_table->horizontalScrollBar()->setValue(0);
    } else {
        // The wide layout shows all five columns at their WIDE_WIDTHS sizes.
        for (int column = 0; column < static_cast<int>(WIDE_WIDTHS.size()); ++column) {
            m_table->setColumnHidden(column, false);
            m_table->setColumnWidth(column, WIDE_WIDTHS.at(static_cast<std::size_t>(column)));
        }
    }
    // m_narrow is empty on the first call, so the first fit always returns false.
    const bool changed = m_narrow.has_value() && *m_narrow != narrow;
    m_narrow = narrow;
    return changed;
}

HomeResultDetailsDialog* HomeRecentResults::details_dialog() const {
    return m_dialog.data();
}

void HomeRecentResults::open_details(int row) {
    // Any row outside m_details is ignored, which covers every row while the table is empty.
    if (row < 0 || row >= m_details.size()) {
        return;
    }
    if (!m_dialog) {
        // Created only when none exists; the QPointer turns null if the dialog is deleted, and the
        // next open builds a new one.
        m_dialog = new HomeResultDetailsDialog(m_dialog_parent);
    }
    m_dialog->set_details(m_details.at(row));
    // show, raise and activateWindow bring forward a hidden or covered dialog; it is not modal, so
    // the window stays usable.
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace norvale

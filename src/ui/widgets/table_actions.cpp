/*
 * Gives a QTableView row selection, header sorting that starts with no sort, a Copy shortcut and a
 * context menu with Copy, Export Visible Rows and Show in Folder. The free functions read what the
 * view shows: columns in visual order without hidden ones, and each cell's tooltip text ahead of
 * its display text. Copy turns the selected rows into tab-separated text for the clipboard. Export
 * takes the visible rows before the save dialog opens and writes them as CSV. Show in Folder gets
 * the row's file from options.row_file and reveals it only when it lies below its root and exists.
 */
#include "ui/widgets/table_actions.h"

#include "reports/table_rows_csv.h"
#include "support/error.h"
#include "support/path_resolution.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/desktop_services.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/page_context.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QShortcut>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

QString one_line(QString text) {
    // A tab or line break inside a cell would split the tab-separated columns or lines, so each
    // becomes one space.
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

// The logical columns the view shows, in the order it shows them.
std::vector<int> shown_columns(const QTableView* view) {
    std::vector<int> columns;
    const QHeaderView* header = view->horizontalHeader();
    // Walking visual positions follows the user's column reordering; logicalIndex maps each
    // position back to the model column.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !view->isColumnHidden(logical)) {
            columns.push_back(logical);
        }
    }
    return columns;
}

bool same_component(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    // Path components compare case-insensitively on Windows and exactly elsewhere.
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace

QStringList shown_headers(const QTableView* view) {
    QStringList headers;
    if (view->model() == nullptr) {
        return headers;
    }
    for (const int column : shown_columns(view)) {
        headers << view->model()->headerData(column, Qt::Horizontal).toString();
    }
    return headers;
}

QStringList shown_row_cells(const QTableView* view, int row) {
    QStringList cells;
    const QAbstractItemModel* model = view->model();
    if (model == nullptr) {
        return cells;
    }
    for (const int column : shown_columns(view)) {
        const QModelIndex index = model->index(row, column);
        const QString full = index.data(Qt::ToolTipRole).toString();
        // A non-empty tooltip wins over the display text.
        cells << (full.isEmpty() ? index.data(Qt::DisplayRole).toString() : full);
    }
    return cells;
}

std::vector<QStringList> shown_rows(const QTableView* view) {
    std::vector<QStringList> rows;
    const int count = view->model() ? view->model()->rowCount() : 0;
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        // Rows hidden in the view are left out of the export and of its count.
        if (!view->isRowHidden(row)) {
            rows.push_back(shown_row_cells(view, row));
        }
    }
    return rows;
}

QString tab_separated_text(const QStringList& headers, const std::vector<QStringList>& rows) {
    const auto line = [](const QStringList& cells) {
        QStringList parts;
        parts.reserve(cells.size());
        for (const QString& cell : cells) {
            parts << one_line(cell);
        }
        // Every line ends with a newline, the last one too.
        return parts.join(u'\t') + u'\n';
    };
    QString text = line(headers);
    for (const QStringList& row : rows) {
        text += line(row);
    }
    return text;
}

std::optional<QString> file_inside_root(const RowFile& file) {
    const QString relative = file.relative_path.trimmed();
    // An empty root, an empty path, "-" or "." names no file below the root.
    if (file.root.trimmed().isEmpty() || relative.isEmpty() || relative == u"-"_s || relative == u"."_s) {
        return std::nullopt;
    }
    const QStringList root = resolved_path_components(file.root);
    const QString candidate = file.root + u'/' + relative;
    const QStringList components = resolved_path_components(candidate);
    // The candidate's components must be more than the root's and start with them; equal length
    // means the root itself. Root [a, b] against candidate [a, c] fails at the second component.
    if (components.size() <= root.size()) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < root.size(); ++i) {
        if (!same_component(root[i], components[i])) {
            return std::nullopt;
        }
    }
    // Only a path that passed these checks is resolved to an absolute path and returned.
    return resolved_absolute_path(candidate);
}

TableActions::TableActions(PageContext& context, QTableView* view, TableActionsOptions options)
    : QObject(view)
    , m_context(context)
    , m_view(view)
    , m_options(std::move(options)) {
    setObjectName(u"tableActions"_s);
    // Whole rows are selected, several at once, and right clicks go to open_context_menu instead
    // of a default menu.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);

    // No sort to begin with: the rows come in the order the result delivered them.
    QHeaderView* header = view->horizontalHeader();
    // A clearable indicator lets header clicks return to no sort, section -1.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsClickable(true);
    view->setSortingEnabled(true);

    auto* copy = new QShortcut(QKeySequence::Copy, view);
    // The Copy keys act only while focus is in the view or one of its children.
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, &TableActions::copy_selected_rows);
    connect(view, &QWidget::customContextMenuRequested, this, &TableActions::open_context_menu);
}

QString TableActions::selected_rows_text() const {
    const QItemSelectionModel* selection = m_view->selectionModel();
    if (selection == nullptr) {
        return {};
    }
    std::vector<int> rows;
    // One index per selected row; sorting by row puts the copy in the view's top-to-bottom order
    // whatever order the rows were selected in.
    for (const QModelIndex& index : selection->selectedRows()) {
        rows.push_back(index.row());
    }
    if (rows.empty()) {
        return {};
    }
    std::sort(rows.begin(), rows.end());
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (const int row : rows) {
        cells.push_back(shown_row_cells(m_view, row));
    }
    return tab_separated_text(shown_headers(m_view), cells);
}

void TableActions::copy_selected_rows() {
    const QString text = selected_rows_text();
    if (!text.isEmpty()) {
        m_context.desktop().copy_to_clipboard(text);
    }
}

void TableActions::export_visible_rows() {
    // No export while a background operation runs; the menu action is disabled then as well.
    if (m_context.operations().is_busy()) {
        return;
    }
    // What is shown now is what gets written, whatever changes while the dialog is open.
    const QStringList headers = shown_headers(m_view);
    const std::vector<QStringList> rows = shown_rows(m_view);
    const auto destination = choose_export_destination(
        m_context, SaveExportDialog{u"Export Visible Rows"_s, m_options.export_file_name,
                                    u"CSV Files (*.csv);;All Files (*)"_s, QString()});
    if (!destination) {
        return;
    }
    try {
        // protected_folders is called only at writing time; without it an empty list is passed.
        export_table_rows_csv(headers, rows, destination->path, destination->overwrite,
                              m_options.protected_folders ? m_options.protected_folders()
                                                          : std::vector<QString>{});
    } catch (const Error& error) {
        m_context.show_error(u"Export of the visible rows failed: "_s + error.message(),
                             std::current_exception());
        return;
    }
    // One row gives "1 visible row exported.", three give "3 visible rows exported."
    finish_export(m_context, destination->path,
                  rows.size() == 1 ? u"1 visible row exported."_s
                                   : u"%1 visible rows exported."_s.arg(rows.size()));
}

std::optional<QString> TableActions::row_file_path(int row) const {
    // No callback, no model or a row out of range yields nothing, which also disables Show in
    // Folder.
    if (!m_options.row_file || row < 0 || m_view->model() == nullptr || row >= m_view->model()->rowCount()) {
        return std::nullopt;
    }
    const std::optional<RowFile> file = m_options.row_file(row);
    if (!file) {
        return std::nullopt;
    }
    std::optional<QString> path = file_inside_root(*file);
    // The file must exist now; a path that passes the root check but is missing yields nothing.
    if (!path || !QFileInfo::exists(*path)) {
        return std::nullopt;
    }
    return path;
}

bool TableActions::show_row_in_folder(int row) {
    const std::optional<QString> path = row_file_path(row);
    if (!path) {
        return false;
    }
    // A failed reveal is reported yet still counts as handled; false means only that there was no
    // file to show.
    if (const std::optional<QString> problem = m_context.desktop().reveal_file(*path)) {
        m_context.show_error(u"Unable to show the file in its folder: "_s + *problem);
    }
    return true;
}

QMenu* TableActions::make_context_menu(int row) {
    auto* menu = new QMenu(m_view);
    menu->setObjectName(u"tableContextMenu"_s);
    QAction* copy = menu->addAction(u"Copy"_s);
    connect(copy, &QAction::triggered, this, &TableActions::copy_selected_rows);
    copy->setShortcut(QKeySequence::Copy);
    // Enabled only with a selection; the key shown here is handled by the QShortcut made in the
    // constructor.
    copy->setEnabled(m_view->selectionModel() && m_view->selectionModel()->hasSelection());
    QAction* export_rows = menu->addAction(u"Export Visible Rows…"_s);
    connect(export_rows, &QAction::triggered, this, &TableActions::export_visible_rows);
    export_rows->setEnabled(m_view->model() && m_view->model()->rowCount() > 0 &&
                            !m_context.operations().is_busy());
    menu->addSeparator();
    QAction* show = menu->addAction(u"Show in Folder"_s);
    // The row is captured when the menu is built; it is -1 when the click hit no row and there is
    // no current index.
    connect(show, &QAction::triggered, this, [this, row] { show_row_in_folder(row); });
    show->setEnabled(row_file_path(row).has_value());
    return menu;
}

void TableActions::open_context_menu(const QPoint& position) {
    const QModelIndex at = m_view->indexAt(position);
    // A click below the last row falls back to the current row.
    const int row = at.isValid() ? at.row() : m_view->currentIndex().row();
    QMenu* menu = make_context_menu(row);
    // Deleted on close, so each right click builds a fresh menu whose enabled states match that
    // moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->viewport()->mapToGlobal(position));
}

} // namespace norvale

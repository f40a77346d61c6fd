#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QPoint;
class QTableView;

namespace norvale {

class PageContext;

// A file a row of a results table names: the folder that was examined and the row's path inside it.
struct RowFile {
    QString root;
    QString relative_path;
};

// What a results table tells the shared table actions about its rows.
struct TableActionsOptions {
    // The name the save dialog of "Export Visible Rows…" suggests.
    QString export_file_name;
    // The file the shown row names, for "Show in Folder"; nothing for a row without one.
    std::function<std::optional<RowFile>(int row)> row_file;
    // The folders an export of the rows must stay out of: the folders that were examined.
    std::function<std::vector<QString>()> protected_folders;
};

// The headers of the columns the view shows, in the order it shows them.
QStringList shown_headers(const QTableView* view);
// The full texts of a shown row's shown columns: a cell's tool tip when it has one (shortened cells keep
// their whole text there), else its text.
QStringList shown_row_cells(const QTableView* view, int row);
// Every row the view shows, in the order it shows them.
std::vector<QStringList> shown_rows(const QTableView* view);

// The header and the rows as tab-separated lines, each ending in a line feed; a tab or line break inside
// a cell becomes a space so that every row stays one line.
QString tab_separated_text(const QStringList& headers, const std::vector<QStringList>& rows);

// The absolute path of the file when it lies inside its root: links and ".." are followed as the system
// follows them, so neither can lead out. Nothing for a blank or "-" path, the root itself or anything
// outside.
std::optional<QString> file_inside_root(const RowFile& file);

// What users expect of a results table, in one place for every table of the window: sorting by a click on
// a column header (the model's own stable sort; a third click brings the delivered order back), a
// selection of several rows, Ctrl+C and a context menu with "Copy" (the selected rows, tab-separated under
// a header line), "Export Visible Rows…" (the rows shown after filters, in the shown order, as CSV through
// the export procedure) and "Show in Folder" (the folder that holds the row's file, through the desktop,
// never for a file outside the examined folder).
class TableActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableActions)

public:
    // Becomes a child of `view`, whose model must sort itself.
    TableActions(PageContext& context, QTableView* view, TableActionsOptions options);

    // The selected rows, in the shown order, under the header line; empty without a selection.
    QString selected_rows_text() const;
    void copy_selected_rows();
    // Asks where to save the rows shown now and writes them as CSV.
    void export_visible_rows();
    // The existing file the row names inside its examined folder, if any.
    std::optional<QString> row_file_path(int row) const;
    // Opens the folder that holds the row's file; false (nothing opened) when the row names no file
    // inside its examined folder.
    bool show_row_in_folder(int row);
    // The context menu for a row (-1: none under the pointer). The caller owns it.
    QMenu* make_context_menu(int row);

private:
    void open_context_menu(const QPoint& position);

    PageContext& m_context;
    QTableView* m_view;
    TableActionsOptions m_options;
};

} // namespace norvale

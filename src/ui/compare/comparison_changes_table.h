#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QTableView;

namespace norvale {

class ComparisonTableModel;

// The table of changes below the result panel, with the note shown when it has nothing to list. Its path
// columns follow the width until the user resizes one; its height follows its rows up to what the page
// shows at once.
class ComparisonChangesTable final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonChangesTable)

public:
    explicit ComparisonChangesTable(QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    ComparisonTableModel* model() const { return m_model; }
    bool path_columns_resized_by_user() const { return m_path_columns_user_resized; }

    // The column modes; called once the shared scroll set-up has sized every table column generically.
    void configure_columns();
    // The headers of the mode.
    void set_live(bool live);
    // Empties the table; the note invites a run on the Live Folders page.
    void reset(bool live);
    void set_rows(std::vector<QStringList> rows);
    void show_empty_note(const QString& text);
    void set_empty_note_shown(bool shown);
    // Row height for the width class and mode, and the height for the rows (at least MIN_SHOWN_TABLE_ROWS
    // of them when it has them, more when the page has the room).
    void fit(bool compact, bool live);
    // Shares the width between the two path columns, unless the user resized one.
    void fit_path_columns();
    // The height for the rows and the room the page has now.
    void fit_height();

private:
    void fit_change_column();

    QLabel* m_empty_label = nullptr;
    QTableView* m_table = nullptr;
    ComparisonTableModel* m_model = nullptr;
    bool m_path_columns_user_resized = false;
    bool m_fitting_path_columns = false;
    bool m_compact = false;
};

} // namespace norvale

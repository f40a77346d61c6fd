#pragma once

#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace norvale {

// The header row of a Home dashboard panel: an icon, the title and a stretch. Returns the row; the title
// label and the icon are created inside `panel`.
QHBoxLayout* home_panel_header(QWidget* panel, const QPixmap& icon, int box, const QString& icon_name,
                               const QString& title, const QString& title_object);

// A Home link button ("Open Profiles Manager").
QPushButton* home_link_button(const QString& object_name, const QString& tool_tip, QWidget* parent);

// The height a table needs to show `rows` rows of `row_height` without scrolling: header, rows, frame and 4.
int home_table_height(const QTableWidget* table, int rows, int row_height);

} // namespace norvale

/*
 * Helpers shared by the Home dashboard panels. They build a panel header row, build the "Open
 * Profiles Manager" link button, and work out how tall a table must be to show a given number of
 * rows without scrolling.
 */
#include "ui/home/home_panel_header.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

QHBoxLayout* home_panel_header(QWidget* panel, const QPixmap& icon, int box, const QString& icon_name,
                               const QString& title, const QString& title_object) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon_label = new QLabel(panel);
    icon_label->setPixmap(icon);
    // The icon sits centred in a fixed square, so headers line up whatever size the pixmap is.
    icon_label->setFixedSize(box, box);
    icon_label->setAlignment(Qt::AlignCenter);
    icon_label->setAccessibleName(icon_name);
    row->addWidget(icon_label);
    auto* title_label = new QLabel(title, panel);
    title_label->setObjectName(title_object);
    row->addWidget(title_label);
    // The stretch pushes anything added to the row afterwards, such as the Profiles link button,
    // to the right edge.
    row->addStretch(1);
    return row;
}

QPushButton* home_link_button(const QString& object_name, const QString& tool_tip, QWidget* parent) {
    // The caption and accessible name are always "Open Profiles Manager", whatever object name or
    // tool tip the caller passes.
    auto* button = new QPushButton(u"Open Profiles Manager"_s, parent);
    button->setObjectName(object_name);
    button->setToolTip(tool_tip);
    button->setAccessibleName(u"Open Profiles Manager"_s);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

int home_table_height(const QTableWidget* table, int rows, int row_height) {
    const QHeaderView* header = table->horizontalHeader();
    int header_height = 0;
    // A hidden header adds nothing to the height.
    if (!header->isHidden()) {
        // A header given a fixed height keeps it; otherwise it takes what it asks for.
        header_height = header->minimumHeight() == header->maximumHeight() ? header->maximumHeight()
                                                                           : header->sizeHint().height();
    }
    // For example, a 30-pixel header, 3 rows of 32 and a 1-pixel frame give 30 + 96 + 2 + 4 = 132.
    return header_height + rows * row_height + 2 * table->frameWidth() + 4;
}

} // namespace norvale

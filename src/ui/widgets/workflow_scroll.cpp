/*
 * Prepares the content of a workflow page's scroll area and resets scroll positions.
 * configure_workflow_scroll walks the content's children once. Path fields named "pathInput" get a
 * tool tip that shows their text above their help text and follows every edit. Labels wrap with an
 * ignored horizontal size policy unless exempted by name or property. Tables scroll per pixel,
 * with column sizes picked by the table's object name. reset_horizontal_scroll and scroll_to_top
 * act on the root and on every scroll area beneath it.
 */
#include "ui/widgets/workflow_scroll.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The tool tip a path field was given before its text was added to it.
constexpr char HELP_TOOL_TIP[] = "helpToolTip";

// Example: help "Folder to check" and text "/data/pkg" give "/data/pkg", a line break, then
// "Folder to check"; an empty field shows only the help, and a field without help shows only its
// text.
void show_path_in_tool_tip(QLineEdit* field) {
    const QString help = field->property(HELP_TOOL_TIP).toString();
    const QString text = field->text();
    if (text.isEmpty()) {
        field->setToolTip(help);
    } else {
        field->setToolTip(help.isEmpty() ? text : text + u'\n' + help);
    }
}

void prepare_path_field(QLineEdit* field) {
    // The saved help property also marks a field as prepared. A second configure call keeps the
    // first saved help and adds no second textChanged connection.
    if (!field->property(HELP_TOOL_TIP).isValid()) {
        field->setProperty(HELP_TOOL_TIP, field->toolTip());
        // The field is also the connection's context object, so the connection ends when the field
        // is destroyed.
        QObject::connect(field, &QLineEdit::textChanged, field, [field] { show_path_in_tool_tip(field); });
    }
    // Also run at once, because text set before preparation emitted no signal this handler could
    // see.
    show_path_in_tool_tip(field);
}

void prepare_label(QLabel* label) {
    const QString name = label->objectName();
    // Labels with this property or these names keep their wrap setting and size policy untouched.
    if (label->property("keepIntrinsicWidth").toBool() || name == u"compareHeadingIcon"_s ||
        name == u"checkProfileNameLabel"_s) {
        return;
    }
    // Value-like labels stay on one line and keep their size policy.
    if (name == u"metricValue"_s || name == u"pathRowLabel"_s || name == u"tinyMetricValue"_s) {
        label->setWordWrap(false);
        return;
    }
    label->setWordWrap(true);
    QSizePolicy policy = label->sizePolicy();
    // Ignored lets the layout give the label less than its text width, so long text wraps instead
    // of widening the page.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

void set_interactive(QHeaderView* header, int column, int width) {
    // Columns past the header's count are skipped, so a table with fewer columns than listed is
    // left as it is.
    if (column < header->count()) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, width);
    }
}

void set_mode(QHeaderView* header, int column, QHeaderView::ResizeMode mode) {
    if (column < header->count()) {
        header->setSectionResizeMode(column, mode);
    }
}

void prepare_table(QTableView* table) {
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* header = table->horizontalHeader();
    const QString name = table->objectName();
    if (name == u"verifyResultsTable"_s) {
        set_mode(header, 0, QHeaderView::ResizeToContents);
        set_interactive(header, 1, 180);
        set_mode(header, 2, QHeaderView::Stretch);
    } else if (name == u"checkResultsTable"_s) {
        // Set before the widths, so that no column of this table can be dragged narrower than 82.
        header->setMinimumSectionSize(82);
        set_interactive(header, 0, 82);
        set_interactive(header, 1, 210);
        set_interactive(header, 2, 250);
        set_mode(header, 3, QHeaderView::Stretch);
    } else {
        // Column 0 keeps the header's own mode; every other column starts 260 wide and can be
        // resized by the user.
        for (int column = 1; column < header->count(); ++column) {
            set_interactive(header, column, 260);
        }
    }
}

QList<QScrollArea*> scroll_areas_under(QWidget* root) {
    if (root == nullptr) {
        return {};
    }
    QList<QScrollArea*> areas = root->findChildren<QScrollArea*>();
    // findChildren does not include root itself, so a root that is a scroll area is put first in
    // the list.
    if (auto* self = qobject_cast<QScrollArea*>(root)) {
        areas.prepend(self);
    }
    return areas;
}

} // namespace

void configure_workflow_scroll(QScrollArea* scroll) {
    if (scroll == nullptr) {
        return;
    }
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::StrongFocus);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QWidget* content = scroll->widget();
    if (content == nullptr) {
        return;
    }
    for (QLineEdit* field : content->findChildren<QLineEdit*>(u"pathInput"_s)) {
        prepare_path_field(field);
    }
    for (QLabel* label : content->findChildren<QLabel*>()) {
        prepare_label(label);
    }
    for (QTableView* table : content->findChildren<QTableView*>()) {
        prepare_table(table);
    }
}

void reset_horizontal_scroll(QWidget* root) {
    for (QScrollArea* area : scroll_areas_under(root)) {
        area->horizontalScrollBar()->setValue(0);
    }
}

void scroll_to_top(QWidget* root) {
    for (QScrollArea* area : scroll_areas_under(root)) {
        area->verticalScrollBar()->setValue(0);
    }
}

} // namespace norvale

/*
 * Thin wrappers that give the heading parts the object names and the accent property the style
 * sheet matches on. The icon is a centred label with a fixed size of 40 by 40.
 */
#include "ui/widgets/page_heading.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace norvale {

QLabel* make_page_title(const QString& text, const QString& accent, QWidget* parent, LabelOptions options) {
    QLabel* title = make_label(text, u"pageHeading"_s, parent, options);
    title->setProperty("accent", accent);
    return title;
}

QLabel* make_page_description(const QString& text, QWidget* parent, LabelOptions options) {
    return make_label(text, u"pageSubheading"_s, parent, options);
}

QLabel* make_heading_icon(const QString& object_name, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(object_name);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

} // namespace norvale

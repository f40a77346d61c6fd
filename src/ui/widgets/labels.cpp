/*
 * Creates a QLabel with the given text and parent. It sets the object name only when one is given,
 * then applies each requested option flag; flags that are not set leave Qt's defaults.
 */
#include "ui/widgets/labels.h"

#include <QLabel>

namespace norvale {

QLabel* make_label(const QString& text, const QString& object_name, QWidget* parent, LabelOptions options) {
    auto* label = new QLabel(text, parent);
    if (!object_name.isEmpty()) {
        label->setObjectName(object_name);
    }
    if (options.testFlag(LabelOption::PlainText)) {
        label->setTextFormat(Qt::PlainText);
    }
    if (options.testFlag(LabelOption::WordWrap)) {
        label->setWordWrap(true);
    }
    if (options.testFlag(LabelOption::KeepIntrinsicWidth)) {
        label->setProperty("keepIntrinsicWidth", true);
    }
    return label;
}

} // namespace norvale

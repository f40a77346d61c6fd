#pragma once

#include <QFlags>
#include <QString>

class QLabel;
class QWidget;

namespace norvale {

// How a label from make_label treats its text; combine with |.
enum class LabelOption {
    WordWrap = 0x1,           // breaks its text at word boundaries
    PlainText = 0x2,          // shows its text as written, never as rich text
    KeepIntrinsicWidth = 0x4, // the scroll set-up leaves a short fixed text its width
};
Q_DECLARE_FLAGS(LabelOptions, LabelOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LabelOptions)

// A label named `object_name` (the style sheets find it by that name), unnamed when it is empty.
QLabel* make_label(const QString& text, const QString& object_name, QWidget* parent,
                   LabelOptions options = {});

} // namespace norvale

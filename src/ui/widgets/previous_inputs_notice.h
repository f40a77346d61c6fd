#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace norvale {

// What a result panel says once a path field changed after the run: the result still on show belongs to
// the inputs named here, and a new run brings it up to date. The inputs are already labelled for display
// ("/data/delivery", "profile Client delivery").
QString previous_inputs_notice_text(const QStringList& previous_inputs);

// The verdict of a result that belongs to the previous inputs, labelled as such.
QString previous_inputs_verdict(const QString& verdict);

// A hidden, word-wrapped notice label in the warning colour, named `object_name`.
QLabel* make_previous_inputs_notice(const QString& object_name, QWidget* parent);

// Shows the notice for `previous_inputs`, or hides it when there are none.
void show_previous_inputs_notice(QLabel* notice, const QStringList& previous_inputs);

} // namespace norvale

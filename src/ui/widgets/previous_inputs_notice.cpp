/*
 * Builds and updates a hidden, warning-coloured label saying a shown result came from earlier
 * inputs. The two text helpers format that sentence and the verdict suffix.
 */
#include "ui/widgets/previous_inputs_notice.h"

#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace norvale {

QString previous_inputs_notice_text(const QStringList& previous_inputs) {
    // With inputs a and b this reads: This result is for the previous inputs: a, b. Run again to
    // update.
    return u"This result is for the previous inputs: "_s + previous_inputs.join(u", "_s) +
           u". Run again to update."_s;
}

QString previous_inputs_verdict(const QString& verdict) {
    return verdict + u" (previous inputs)"_s;
}

QLabel* make_previous_inputs_notice(const QString& object_name, QWidget* parent) {
    QLabel* notice =
        make_label(QString(), object_name, parent, LabelOption::WordWrap | LabelOption::PlainText);
    notice->setStyleSheet(themed_sheet(u"color: @check_warning_value@; font-weight: 600;"_s));
    notice->setAccessibleName(u"Result is out of date"_s);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice->hide();
    return notice;
}

void show_previous_inputs_notice(QLabel* notice, const QStringList& previous_inputs) {
    // An empty list means the result is current, so the notice is cleared and hidden instead of
    // shown with no inputs.
    if (previous_inputs.isEmpty()) {
        notice->clear();
        notice->hide();
        return;
    }
    notice->setText(previous_inputs_notice_text(previous_inputs));
    notice->show();
}

} // namespace norvale

/*
 * Puts the window's questions to the user with real widgets. The themed action dialog comes in
 * three forms: a blocking one that waits for the chosen key, a non-blocking one that reports the
 * key through a callback, and an information-only one. Yes/No questions use the platform message
 * box, and file and folder choices use Qt's pickers. The blocking form deletes its dialog itself,
 * while the other two let the dialog delete itself on close.
 */
#include "ui/shell/dialog_responder.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace norvale {

std::optional<QString> WidgetDialogResponder::ask_action(QWidget* parent,
                                                         const ActionDialogRequest& request) {
    // The caller needs the answer before it can go on, so this one waits in the dialog's own loop.
    QPointer<TolvernActionDialog> dialog = new TolvernActionDialog(request, parent);
    // The QPointer becomes null if the parent deletes the dialog inside exec(), which is why the
    // check below uses the guard rather than a raw pointer.
    dialog->exec();
    if (!dialog) {
        return std::nullopt; // the parent went away while the dialog was open
    }
    // The key is read before the dialog is deleted.
    const std::optional<QString> selected = dialog->selected_action();
    delete dialog.data();
    return selected;
}

void WidgetDialogResponder::open_action(QWidget* parent, const ActionDialogRequest& request,
                                        std::function<void(std::optional<QString>)> done) {
    auto* dialog = new TolvernActionDialog(request, parent);
    // Nothing here keeps the pointer, so the dialog frees itself after closing. The lambda's
    // context object is the dialog, so the connection ends with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)] {
        // An empty callback is allowed and simply drops the answer.
        if (done) {
            done(dialog->selected_action());
        }
    });
    // open() returns at once, unlike exec() in ask_action.
    dialog->open();
}

void WidgetDialogResponder::show_information(QWidget* parent, const ActionDialogRequest& request) {
    auto* dialog = new TolvernActionDialog(request, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

bool WidgetDialogResponder::ask_yes_no(QWidget* parent, const YesNoQuestion& question) {
    const QMessageBox::StandardButton default_button =
        question.default_yes ? QMessageBox::Yes : QMessageBox::No;
    // Any answer but Yes, including closing the box, gives false. default_yes only picks the
    // button that Enter presses.
    return QMessageBox::question(parent, question.title, question.text, QMessageBox::Yes | QMessageBox::No,
                                 default_button) == QMessageBox::Yes;
}

QString WidgetDialogResponder::choose_folder(QWidget* parent, const FileDialogRequest& request) {
    // Each picker returns an empty string when cancelled.
    return QFileDialog::getExistingDirectory(parent, request.caption, request.start);
}

QString WidgetDialogResponder::choose_open_file(QWidget* parent, const FileDialogRequest& request) {
    return QFileDialog::getOpenFileName(parent, request.caption, request.start, request.filter);
}

QString WidgetDialogResponder::choose_save_file(QWidget* parent, const FileDialogRequest& request) {
    return QFileDialog::getSaveFileName(parent, request.caption, request.start, request.filter);
}

} // namespace norvale

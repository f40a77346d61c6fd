#pragma once

#include "ui/help/action_dialog.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace norvale {

// A file or folder dialog: caption, start folder (or start path for a save dialog) and name filter.
struct FileDialogRequest {
    QString caption;
    QString start;
    QString filter;
};

struct YesNoQuestion {
    QString title;
    QString text;
    bool default_yes = false;
};

// Every question the window puts to the user goes through one of these, so tests can answer in advance
// instead of waiting on a real dialog. Empty text from a file dialog means it was cancelled.
class DialogResponder {
public:
    DialogResponder() = default;
    virtual ~DialogResponder() = default;
    DialogResponder(const DialogResponder&) = delete;
    DialogResponder& operator=(const DialogResponder&) = delete;

    // Asks and waits for the answer: the chosen action's key, or nothing when the dialog was closed. Only for
    // callers that cannot go on without it (a confirmation before an action).
    virtual std::optional<QString> ask_action(QWidget* parent, const ActionDialogRequest& request) = 0;
    // Opens the dialog and returns at once; `done` gets the answer when the dialog closes.
    virtual void open_action(QWidget* parent, const ActionDialogRequest& request,
                             std::function<void(std::optional<QString>)> done) = 0;
    // Shows a message with only the close button and returns at once.
    virtual void show_information(QWidget* parent, const ActionDialogRequest& request) = 0;

    // A Yes/No question in the platform's message box; true only for Yes.
    virtual bool ask_yes_no(QWidget* parent, const YesNoQuestion& question) = 0;

    virtual QString choose_folder(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString choose_open_file(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString choose_save_file(QWidget* parent, const FileDialogRequest& request) = 0;
};

// The real dialogs: the themed action dialog and the platform's file dialogs.
class WidgetDialogResponder final : public DialogResponder {
public:
    std::optional<QString> ask_action(QWidget* parent, const ActionDialogRequest& request) override;
    void open_action(QWidget* parent, const ActionDialogRequest& request,
                     std::function<void(std::optional<QString>)> done) override;
    void show_information(QWidget* parent, const ActionDialogRequest& request) override;
    bool ask_yes_no(QWidget* parent, const YesNoQuestion& question) override;
    QString choose_folder(QWidget* parent, const FileDialogRequest& request) override;
    QString choose_open_file(QWidget* parent, const FileDialogRequest& request) override;
    QString choose_save_file(QWidget* parent, const FileDialogRequest& request) override;
};

} // namespace norvale

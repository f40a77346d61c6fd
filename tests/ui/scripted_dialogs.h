#pragma once

#include "ui/shell/dialog_responder.h"

#include <deque>
#include <optional>
#include <vector>

namespace norvale::test {

// Answers the window's dialogs from queues filled in advance and records every request, so a GUI test
// never waits on a real dialog. A request with no answer queued is recorded in `unanswered` and treated
// as cancelled.
class ScriptedDialogResponder final : public DialogResponder {
public:
    std::deque<std::optional<QString>> action_answers; // nothing = the dialog was closed
    std::deque<QString> folder_answers;                // empty = cancelled
    std::deque<QString> open_file_answers;
    std::deque<QString> save_file_answers;
    std::deque<bool> yes_no_answers; // none queued = No
    // Called with each action request before it is answered, e.g. to toggle its preference box.
    std::function<void(const ActionDialogRequest&)> on_action;

    std::vector<ActionDialogRequest> action_requests;
    std::vector<ActionDialogRequest> information_requests;
    std::vector<FileDialogRequest> folder_requests;
    std::vector<FileDialogRequest> open_file_requests;
    std::vector<FileDialogRequest> save_file_requests;
    std::vector<YesNoQuestion> yes_no_requests;
    std::vector<QString> unanswered; // captions or titles of requests nobody prepared for

    std::optional<QString> ask_action(QWidget*, const ActionDialogRequest& request) override {
        action_requests.push_back(request);
        if (on_action) {
            on_action(request);
        }
        if (action_answers.empty()) {
            unanswered.push_back(request.title);
            return std::nullopt;
        }
        // An empty answer stands for a closed dialog.
        const QString answer = action_answers.front().value_or(QString());
        const bool closed = !action_answers.front().has_value();
        action_answers.pop_front();
        return closed ? std::nullopt : std::optional<QString>(answer);
    }

    // Answers at once, before returning.
    void open_action(QWidget* parent, const ActionDialogRequest& request,
                     std::function<void(std::optional<QString>)> done) override {
        const std::optional<QString> answer = ask_action(parent, request);
        if (done) {
            done(answer);
        }
    }

    void show_information(QWidget*, const ActionDialogRequest& request) override {
        information_requests.push_back(request);
    }

    bool ask_yes_no(QWidget*, const YesNoQuestion& question) override {
        yes_no_requests.push_back(question);
        if (yes_no_answers.empty()) {
            unanswered.push_back(question.title);
            return false;
        }
        const bool answer = yes_no_answers.front();
        yes_no_answers.pop_front();
        return answer;
    }

    QString choose_folder(QWidget*, const FileDialogRequest& request) override {
        return next(folder_answers, folder_requests, request);
    }
    QString choose_open_file(QWidget*, const FileDialogRequest& request) override {
        return next(open_file_answers, open_file_requests, request);
    }
    QString choose_save_file(QWidget*, const FileDialogRequest& request) override {
        return next(save_file_answers, save_file_requests, request);
    }

private:
    QString next(std::deque<QString>& answers, std::vector<FileDialogRequest>& requests,
                 const FileDialogRequest& request) {
        requests.push_back(request);
        if (answers.empty()) {
            unanswered.push_back(request.caption);
            return {};
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace norvale::test

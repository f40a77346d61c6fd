#pragma once

#include "ui/theme/theme.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace norvale {

// How an action button looks: the page's main action, a plain one, or one that destroys something.
enum class ActionRole { Primary, Secondary, Danger };
// "primary", "secondary", "danger": the `role` property the style sheets read.
QString to_string(ActionRole role);

struct DialogAction {
    QString key;   // what the dialog reports when this button is pressed
    QString label; // the button text
    ActionRole role = ActionRole::Secondary;
};

// A check box under the body that changes a stored preference at once. `on_change` gets the new state and
// reports whether it was stored; when it was not, the box returns to its previous state.
struct DialogPreference {
    QString label;
    bool checked = false;
    std::function<bool(bool)> on_change;
};

// Everything an action or information dialog shows.
struct ActionDialogRequest {
    QString title;
    QString heading;
    QString body;
    std::vector<DialogAction> actions; // none for an information dialog
    QString close_label = QStringLiteral("Close");
    bool scrollable_body = false; // long texts: a read-only text box instead of a label
    std::optional<DialogPreference> preference;
};

// An information dialog: a message with only the close button.
ActionDialogRequest information_request(const QString& title, const QString& heading, const QString& body,
                                        bool scrollable_body = false);

// The themed dialog the window uses for questions with named actions and for plain messages. Modal. After it
// closes, selected_action() names the action pressed, or nothing when it was closed.
class TolvernActionDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TolvernActionDialog)

public:
    explicit TolvernActionDialog(const ActionDialogRequest& request, QWidget* parent = nullptr);

    const std::optional<QString>& selected_action() const { return m_selected; }

    QLabel* heading_label() const { return m_heading; }
    QLabel* body_label() const { return m_body_label; }           // without a scrollable body
    QPlainTextEdit* body_editor() const { return m_body_editor; } // with a scrollable body
    QScrollArea* body_scroll() const { return m_body_scroll; }    // without a scrollable body
    QCheckBox* preference_box() const { return m_preference; }
    // The action buttons in the given order, then the close button.
    const QList<QPushButton*>& buttons() const { return m_buttons; }
    QPushButton* close_button() const { return m_buttons.isEmpty() ? nullptr : m_buttons.last(); }

private:
    void on_preference_toggled(bool checked);

    std::optional<QString> m_selected;
    QLabel* m_heading = nullptr;
    QLabel* m_body_label = nullptr;
    QPlainTextEdit* m_body_editor = nullptr;
    QScrollArea* m_body_scroll = nullptr;
    QCheckBox* m_preference = nullptr;
    std::function<bool(bool)> m_on_preference_change;
    QList<QPushButton*> m_buttons;
};

// The size the dialog opens at: 640 x 360 (760 x 520 with a scrollable body), held within the available
// screen area less 80 x 100 but never below 360 x 280.
QSize action_dialog_size(bool scrollable_body, std::optional<QSize> available);

// The dialog's own style sheet, with the theme's background, text colour, size and fonts.
QString action_dialog_stylesheet(const TolvernTheme& theme = THEME);

} // namespace norvale

#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace norvale {

// What the help button reads while the help is open.
inline const QString HIDE_HELP_TEXT = QStringLiteral("Hide help");

// A "What does this mean?" panel: a checkable button over a hidden label with the help text of its topics
// (technical notes included). Checking the button shows the text and the button reads "Hide help".
class ContextHelpPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContextHelpPanel)

public:
    // Throws UnknownHelpTopicError for an unknown topic.
    ContextHelpPanel(const QStringList& topic_ids, const QString& button_text, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    QLabel* label() const { return m_label; }

    // The text the button shows while the help is hidden (a page may shorten it on narrow windows).
    QString button_text() const { return m_button_text; }
    void set_button_text(const QString& text);

private:
    void show_help(bool shown);

    QPushButton* m_button;
    QLabel* m_label;
    QString m_button_text;
};

ContextHelpPanel* build_context_help_panel(const QStringList& topic_ids, const QString& button_text,
                                           QWidget* parent = nullptr);

} // namespace norvale

#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace norvale {

class DialogResponder;

// A short list of texts with "Add", "Edit" and "Remove": entries are trimmed, never blank and never
// duplicated under the list's own duplicate key.
class StringListEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StringListEditor)

public:
    // Two entries are duplicates when their keys are equal.
    using DuplicateKey = std::function<QString(const QString&)>;
    // Asks for one line of text: parent, title, prompt and starting text; nothing when cancelled.
    using TextPrompt =
        std::function<std::optional<QString>(QWidget*, const QString&, const QString&, const QString&)>;

    // Without a key, entries are compared case folded.
    explicit StringListEditor(const QString& item_label, DuplicateKey duplicate_key = {},
                              const QString& entry_noun = {}, const QString& entry_hint = {},
                              QWidget* parent = nullptr);

    QStringList values() const;
    void set_values(const QStringList& values);

    QString item_label() const { return m_item_label; }
    void set_duplicate_key(DuplicateKey duplicate_key);

    // Non-owning; null restores the real dialogs.
    void set_dialog_responder(DialogResponder* responder);
    // Empty restores the real text input dialog.
    void set_text_prompt(TextPrompt prompt);

    QListWidget* list() const { return m_list; }
    QPushButton* add_button() const { return m_add; }
    QPushButton* edit_button() const { return m_edit; }
    QPushButton* remove_button() const { return m_remove; }

    // The actions behind the three buttons.
    void add_entry();
    void edit_entry();
    void remove_entry();

signals:
    void changed();

private:
    std::optional<QString> ask_text(const QString& title, const QString& initial);
    // The trimmed text when acceptable; otherwise warns and returns nothing. `skip_row` is the entry
    // being edited.
    std::optional<QString> accepted_entry(const QString& text, int skip_row);
    void warn(const QString& title, const QString& text);
    void refresh_buttons();

    QString m_item_label;
    DuplicateKey m_duplicate_key;
    QString m_entry_noun;
    QString m_entry_hint;
    DialogResponder* m_responder = nullptr;
    TextPrompt m_text_prompt;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace norvale

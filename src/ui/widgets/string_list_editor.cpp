/*
 * Builds a list widget with Add, Edit and Remove buttons, and sends Add and Edit through one path.
 * ask_text prompts for a line, and accepted_entry trims it and rejects blanks and duplicate keys;
 * only then does the list change and changed get emitted. The prompt and the warning dialog can be
 * replaced through set_text_prompt and set_dialog_responder; while unset, the file-local real ones
 * are used. refresh_buttons keeps Edit and Remove enabled only while an item is selected.
 */
#include "ui/widgets/string_list_editor.h"

#include "support/text.h"
#include "ui/help/action_dialog.h"
#include "ui/shell/dialog_responder.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

DialogResponder& real_dialogs() {
    // One responder shared by every editor, created on first use.
    static WidgetDialogResponder responder;
    return responder;
}

std::optional<QString> real_text_prompt(QWidget* parent, const QString& title, const QString& label,
                                        const QString& text) {
    bool accepted = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &accepted);
    // Cancel yields nothing, unlike an accepted empty answer, which accepted_entry then rejects as
    // blank.
    if (!accepted) {
        return std::nullopt;
    }
    return answer;
}

QPushButton* make_compact_button(const QString& text, const QString& role, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("role", role);
    button->setProperty("compact", true);
    button->setMaximumWidth(100);
    // Turned off so that Enter in a dialog holding the editor does not press these buttons.
    button->setAutoDefault(false);
    return button;
}

} // namespace

StringListEditor::StringListEditor(const QString& item_label, DuplicateKey duplicate_key,
                                   const QString& entry_noun, const QString& entry_hint, QWidget* parent)
    : QWidget(parent)
    , m_item_label(item_label)
    , m_entry_noun(entry_noun)
    , m_entry_hint(entry_hint) {
    // Goes through the setter so an empty key is replaced by fold_case from the start.
    set_duplicate_key(std::move(duplicate_key));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_list = new QListWidget(this);
    m_list->setMinimumHeight(48);
    // The list stays between 48 and 96 pixels high; longer lists scroll.
    m_list->setMaximumHeight(96);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(item_label);
    layout->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_add = make_compact_button(u"Add"_s, u"secondary"_s, this);
    m_edit = make_compact_button(u"Edit"_s, u"secondary"_s, this);
    m_remove = make_compact_button(u"Remove"_s, u"danger"_s, this);
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &StringListEditor::add_entry);
    connect(m_edit, &QPushButton::clicked, this, &StringListEditor::edit_entry);
    connect(m_remove, &QPushButton::clicked, this, &StringListEditor::remove_entry);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &StringListEditor::refresh_buttons);
    // Double-clicking an item edits it with the same checks as the Edit button.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &StringListEditor::edit_entry);
    // The list starts empty with nothing selected, so Edit and Remove begin disabled.
    refresh_buttons();
}

QStringList StringListEditor::values() const {
    QStringList values;
    values.reserve(m_list->count());
    for (int row = 0; row < m_list->count(); ++row) {
        values << m_list->item(row)->text();
    }
    return values;
}

void StringListEditor::set_values(const QStringList& values) {
    m_list->clear();
    // Values set here are neither trimmed nor checked for blanks or duplicates, and no changed
    // signal is emitted.
    m_list->addItems(values);
    refresh_buttons();
}

void StringListEditor::set_duplicate_key(DuplicateKey duplicate_key) {
    // With fold_case as the default, "Alpha" and "alpha" are duplicates unless another key is
    // given.
    m_duplicate_key = duplicate_key ? std::move(duplicate_key) : DuplicateKey(&fold_case);
}

void StringListEditor::set_dialog_responder(DialogResponder* responder) {
    m_responder = responder;
}

void StringListEditor::set_text_prompt(TextPrompt prompt) {
    m_text_prompt = std::move(prompt);
}

void StringListEditor::add_entry() {
    const QString noun = m_entry_noun.isEmpty() ? u"Entry"_s : m_entry_noun;
    const std::optional<QString> text = ask_text(u"Add "_s + noun, QString());
    if (!text) {
        return;
    }
    const std::optional<QString> entry = accepted_entry(*text, -1);
    if (!entry) {
        return;
    }
    m_list->addItem(*entry);
    // Making the new entry current in single selection selects it, which enables Edit and Remove
    // through itemSelectionChanged.
    m_list->setCurrentRow(m_list->count() - 1);
    emit changed();
}

void StringListEditor::edit_entry() {
    const int row = m_list->currentRow();
    // Needs a selected current item: a current row can remain after the selection is cleared.
    if (row < 0 || m_list->currentItem() == nullptr || !m_list->currentItem()->isSelected()) {
        return;
    }
    const QString noun = m_entry_noun.isEmpty() ? u"Entry"_s : m_entry_noun;
    const std::optional<QString> text = ask_text(u"Edit "_s + noun, m_list->item(row)->text());
    if (!text) {
        return;
    }
    // Skipping the edited row lets an entry be saved unchanged, or with only its case changed
    // under fold_case, without matching itself.
    const std::optional<QString> entry = accepted_entry(*text, row);
    if (!entry) {
        return;
    }
    m_list->item(row)->setText(*entry);
    emit changed();
}

void StringListEditor::remove_entry() {
    const int row = m_list->currentRow();
    if (row < 0 || m_list->currentItem() == nullptr || !m_list->currentItem()->isSelected()) {
        return;
    }
    // takeItem only removes the item from the list, so it is deleted here.
    delete m_list->takeItem(row);
    refresh_buttons();
    emit changed();
}

std::optional<QString> StringListEditor::ask_text(const QString& title, const QString& initial) {
    // With label "Folder" and hint "One per line" the prompt is "Folder:", a blank line, then the
    // hint.
    QString prompt = m_item_label + u":"_s;
    if (!m_entry_hint.isEmpty()) {
        prompt += u"\n\n"_s + m_entry_hint;
    }
    // An empty m_text_prompt falls back to the real input dialog at each call.
    const TextPrompt& ask = m_text_prompt ? m_text_prompt : TextPrompt(&real_text_prompt);
    return ask(this, title, prompt, initial);
}

std::optional<QString> StringListEditor::accepted_entry(const QString& text, int skip_row) {
    const QString entry = text.trimmed();
    if (entry.isEmpty()) {
        warn(u"Invalid Entry"_s, u"Entry cannot be blank."_s);
        return std::nullopt;
    }
    const QString key = m_duplicate_key(entry);
    for (int row = 0; row < m_list->count(); ++row) {
        // The key is applied to both sides, so stored entries are compared by key as well.
        if (row != skip_row && m_duplicate_key(m_list->item(row)->text()) == key) {
            // The label goes in lower-cased: label "Pattern" gives "Duplicate pattern is not
            // allowed."
            warn(u"Duplicate Entry"_s, u"Duplicate %1 is not allowed."_s.arg(m_item_label.toLower()));
            return std::nullopt;
        }
    }
    return entry;
}

void StringListEditor::warn(const QString& title, const QString& text) {
    // A null responder falls back to the shared real dialogs.
    DialogResponder& dialogs = m_responder != nullptr ? *m_responder : real_dialogs();
    dialogs.show_information(this, information_request(title, title, text));
}

void StringListEditor::refresh_buttons() {
    const bool selected = !m_list->selectedItems().isEmpty();
    m_edit->setEnabled(selected);
    m_remove->setEnabled(selected);
}

} // namespace norvale

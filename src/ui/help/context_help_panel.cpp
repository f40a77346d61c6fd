/*
 * Builds the collapsible help panel, a checkable button above a hidden label. The button's toggled
 * signal drives show_help, which shows or hides the label and swaps the button text between
 * HIDE_HELP_TEXT and the stored m_button_text. set_button_text only updates that stored text while
 * the help is open, so a page can shorten the button without overwriting "Hide help".
 */
#include "ui/help/context_help_panel.h"

#include "workflows/help_topics.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

ContextHelpPanel::ContextHelpPanel(const QStringList& topic_ids, const QString& button_text, QWidget* parent)
    : QFrame(parent)
    , m_button(new QPushButton(button_text, this))
    , m_label(new QLabel(this))
    , m_button_text(button_text) {
    setObjectName(u"contextHelpPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_button->setObjectName(u"contextHelpButton"_s);
    m_button->setProperty("role", u"secondary"_s);
    m_button->setAccessibleName(button_text);
    m_button->setCheckable(true);
    layout->addWidget(m_button, 0, Qt::AlignLeft);

    m_label->setObjectName(u"helperText"_s);
    m_label->setTextFormat(Qt::PlainText);
    // The help text is built once, here in the constructor; nothing in this class rebuilds it
    // later.
    m_label->setText(build_help_text(topic_ids, /*include_technical_notes=*/true));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setVisible(false);
    layout->addWidget(m_label);

    connect(m_button, &QPushButton::toggled, this, &ContextHelpPanel::show_help);
}

// While the button is checked it must keep reading "Hide help", so only the stored text changes
// then; show_help(false) applies it when the help closes.
void ContextHelpPanel::set_button_text(const QString& text) {
    m_button_text = text;
    if (!m_button->isChecked()) {
        m_button->setText(text);
    }
}

void ContextHelpPanel::show_help(bool shown) {
    m_label->setVisible(shown);
    m_button->setText(shown ? HIDE_HELP_TEXT : m_button_text);
}

ContextHelpPanel* build_context_help_panel(const QStringList& topic_ids, const QString& button_text,
                                           QWidget* parent) {
    return new ContextHelpPanel(topic_ids, button_text, parent);
}

} // namespace norvale

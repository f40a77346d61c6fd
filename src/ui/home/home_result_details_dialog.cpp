/*
 * Builds a non-modal dialog that shows one retained Check outcome's details as selectable plain
 * text under a heading, with a themed style sheet and a default Close button. set_details only
 * replaces the label's text, so the same dialog can be filled again while it stays open.
 */
#include "ui/home/home_result_details_dialog.h"

#include "ui/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

HomeResultDetailsDialog::HomeResultDetailsDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"homeResultDetailsDialog"_s);
    setWindowTitle(u"Retained Check Outcome Details"_s);
    setAccessibleName(u"Retained Check Outcome Details"_s);
    setMinimumWidth(420);
    setModal(false);
    // themed_sheet fills the @name@ placeholders from the theme; the object-name selectors style
    // the heading and the details box.
    setStyleSheet(themed_sheet(
        u"QDialog { background: @app_background@; color: @bright_text@; }"
        u"QLabel { color: @bright_text@; background: transparent; }"
        u"#homeResultDetailsHeading { font-size: 14px; font-weight: 700; }"
        u"#homeResultDetailsText { background: @result_panel_background@; border: 1px solid "
        u"@result_panel_border@;"
        u" border-radius: 6px; padding: 8px; }"
        u"QPushButton { background: @details_button_background@; border: 1px solid @details_button_border@;"
        u" border-radius: 6px; padding: 5px 12px; color: @bright_text@; }"
        u"QPushButton:focus { border: 2px solid @details_button_focus@; }"_s));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(u"Historical Check outcome"_s, this);
    heading->setObjectName(u"homeResultDetailsHeading"_s);
    layout->addWidget(heading);

    m_details = new QLabel(this);
    m_details->setObjectName(u"homeResultDetailsText"_s);
    m_details->setWordWrap(true);
    // Plain text, so the details string is never read as rich-text markup.
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Strong focus lets keyboard users tab into the text and select it.
    m_details->setFocusPolicy(Qt::StrongFocus);
    m_details->setAccessibleName(u"Read-only Check history details"_s);
    // Stretch factor 1 gives any extra dialog height to the details box.
    layout->addWidget(m_details, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_close = new QPushButton(u"Close"_s, this);
    // As the default button, Close answers Enter.
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    // close hides the dialog, and open_details shows it again on the next activation.
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

void HomeResultDetailsDialog::set_details(const QString& details) {
    m_details->setText(details);
}

} // namespace norvale

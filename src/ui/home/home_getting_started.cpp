/*
 * Builds the Getting Started disclosure, a checkable tool button above a panel of labels with a
 * Dismiss button. The toggle's checked state is the open state: the toggled handler and set_open
 * both keep the arrow and the panel's visibility in line with it. Dismiss closes the panel and
 * emits dismissed, leaving any storing to the listener. initialise resets the disclosure to closed
 * and picks the tool tip.
 */
#include "ui/home/home_getting_started.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

HomeGettingStarted::HomeGettingStarted(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"gettingStartedDisclosure"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(u"gettingStartedToggle"_s);
    m_toggle->setText(u"Getting Started"_s);
    m_toggle->setCheckable(true);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setAccessibleName(u"Getting Started"_s);
    m_toggle->setAccessibleDescription(u"Show or hide introductory guidance for using Norvale."_s);
    m_toggle->setMinimumHeight(32);
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_toggle);

    m_panel = new QFrame(this);
    m_panel->setObjectName(u"gettingStartedPanel"_s);
    auto* panel_layout = new QVBoxLayout(m_panel);
    panel_layout->setContentsMargins(10, 8, 10, 8);
    panel_layout->setSpacing(4);
    // Creates a word-wrapped label owned by the panel and adds it to the panel layout. An empty
    // object name leaves the label's name unset, so no named style selector applies. The label is
    // returned so callers can collect it.
    auto add_label = [&](const QString& text, const QString& object_name) {
        auto* label = new QLabel(text, m_panel);
        label->setWordWrap(true);
        if (!object_name.isEmpty()) {
            label->setObjectName(object_name);
        }
        panel_layout->addWidget(label);
        return label;
    };
    add_label(u"Getting Started"_s, u"sectionTitle"_s);
    // Only the introduction and the numbered steps go into m_guidance; the title, the
    // local-processing note and Dismiss are not part of it.
    m_guidance << add_label(
        u"Norvale checks your selected folder against reusable requirements and returns a "
        u"clear PASS, WARN, or FAIL result. In Norvale, a package is the folder you are "
        u"checking."_s,
        QString());
    m_guidance << add_label(QStringList{u"1. Choose the folder you want to check."_s,
                                        u"2. Pick a starter template or saved profile."_s,
                                        u"3. Run the check and review anything that needs attention."_s,
                                        u"4. Save the verification result for your records."_s}
                                .join(u'\n'),
                            QString());
    add_label(u"Norvale checks the selected folder locally and is designed not to silently move, rename, "
              u"overwrite, or delete package files during an audit."_s,
              u"helperText"_s);
    m_dismiss = new QPushButton(u"Dismiss"_s, m_panel);
    m_dismiss->setProperty("role", u"secondary"_s);
    m_dismiss->setMinimumHeight(36);
    m_dismiss->setAccessibleName(u"Dismiss"_s);
    panel_layout->addWidget(m_dismiss, 0, Qt::AlignLeft);
    layout->addWidget(m_panel);
    // The panel starts hidden, matching the unchecked toggle and its right arrow.
    m_panel->setVisible(false);

    // Handles clicks on the toggle itself; set_open covers changes made from code.
    connect(m_toggle, &QToolButton::toggled, this, [this](bool open) {
        m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_panel->setVisible(open);
    });
    // set_open runs before the signal, so listeners already see is_open() as false.
    connect(m_dismiss, &QPushButton::clicked, this, [this] {
        set_open(false);
        emit dismissed();
    });
}

void HomeGettingStarted::initialise(bool dismissed) {
    set_open(false);
    m_toggle->setToolTip(dismissed ? u"Reopen the introductory guidance."_s
                                   : u"Expand the introductory guidance."_s);
}

// setChecked emits toggled only when the state changes, so the arrow and the panel are also set
// here directly; they then match even when the state was already the requested one.
void HomeGettingStarted::set_open(bool open) {
    m_toggle->setChecked(open);
    m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_panel->setVisible(open);
}

// Reads the toggle rather than the panel's visibility, which stays false while the widget is not
// shown on screen.
bool HomeGettingStarted::is_open() const {
    return m_toggle->isChecked();
}

} // namespace norvale

#include "ui/home/home_result_details_dialog.h"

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
    setStyleSheet(
        u"QDialog { background: #0B1826; color: #EDF6FF; }"
        u"QLabel { color: #EDF6FF; background: transparent; }"
        u"#homeResultDetailsHeading { font-size: 14px; font-weight: 700; }"
        u"#homeResultDetailsText { background: #10283A; border: 1px solid #2A5875; border-radius: 6px;"
        u" padding: 8px; }"
        u"QPushButton { background: #16364C; border: 1px solid #3C6E8D; border-radius: 6px;"
        u" padding: 5px 12px; color: #EDF6FF; }"
        u"QPushButton:focus { border: 2px solid #73C8FF; }"_s);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(u"Historical Check outcome"_s, this);
    heading->setObjectName(u"homeResultDetailsHeading"_s);
    layout->addWidget(heading);

    m_details = new QLabel(this);
    m_details->setObjectName(u"homeResultDetailsText"_s);
    m_details->setWordWrap(true);
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_details->setFocusPolicy(Qt::StrongFocus);
    m_details->setAccessibleName(u"Read-only Check history details"_s);
    layout->addWidget(m_details, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_close = new QPushButton(u"Close"_s, this);
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

void HomeResultDetailsDialog::set_details(const QString& details) {
    m_details->setText(details);
}

} // namespace norvale

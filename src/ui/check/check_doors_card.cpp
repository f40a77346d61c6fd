/*
 * Builds the Verify / Compare card: a title, an intro label, and a row of two buttons whose clicks
 * are passed on as the card's verify_requested and compare_requested signals. The header's
 * accessors give the owner the intro label and both buttons, so it can change their text or state.
 */
#include "ui/check/check_doors_card.h"

#include "ui/check/check_button.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

CheckDoorsCard::CheckDoorsCard(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"afterActionCard"_s);
    setAccessibleName(u"Verify / Compare"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(
        make_label(u"Verify / Compare"_s, u"sectionTitle"_s, this, LabelOption::KeepIntrinsicWidth));
    m_intro = make_label(u"Verify this folder or compare versions."_s, u"helperText"_s, this,
                         LabelOption::WordWrap);
    layout->addWidget(m_intro);
    auto* row = new QHBoxLayout();
    m_open_verify_button = make_check_button(u"Open Verify Folder"_s, u"openVerifyFolderButton"_s, this);
    m_open_compare_button =
        make_check_button(u"Open Compare Versions"_s, u"openCompareVersionsButton"_s, this);
    row->addWidget(m_open_verify_button);
    row->addWidget(m_open_compare_button);
    row->addStretch(1);
    layout->addLayout(row);
    // This connects a signal to a signal: clicked(bool) drives the parameterless signals and its
    // checked argument is dropped. Each click emits one request, which the owner turns into
    // navigation.
    connect(m_open_verify_button, &QPushButton::clicked, this, &CheckDoorsCard::verify_requested);
    connect(m_open_compare_button, &QPushButton::clicked, this, &CheckDoorsCard::compare_requested);
}

} // namespace norvale

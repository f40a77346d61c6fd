/*
 * Defines the six Home workflow cards and arranges them in a responsive grid.
 * home_workflow_card_definitions supplies each card's title, description, button text, icon,
 * accent, role and tool tip. HomeWorkflowCards builds one HomeWorkflowCard per definition, in that
 * order, and forwards each card's button click as workflow_requested with that card's workflow.
 * fit picks 3, 2 or 1 columns from the page width, re-places the cards only when the count
 * changes, and makes the cards compact below three columns.
 */
#include "ui/home/home_workflow_cards.h"

#include "ui/home/home_workflow_icons.h"
#include "ui/theme/style_property.h"
#include "ui/widgets/breakpoints.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace norvale {

// A function-local static, built on the first call and shared afterwards; its order is the order
// of the cards in the grid.
const std::array<HomeWorkflowCardDefinition, 6>& home_workflow_card_definitions() {
    static const std::array<HomeWorkflowCardDefinition, 6> definitions{{
        {HomeWorkflow::CheckFolder, u"Check Folder"_s, u"Check a folder with a Profile."_s, u"Check Folder"_s,
         HOME_ICON_FOLDER, u"blue"_s, u"primary"_s, u"Choose a folder and Profile, then run a new Check."_s},
        {HomeWorkflow::VerifyFolder, u"Verify Folder"_s, u"Verify against a saved record."_s,
         u"Verify Folder"_s, HOME_ICON_VERIFY, u"teal"_s, u"primary"_s,
         u"Compare a current folder with a previously saved record."_s},
        {HomeWorkflow::CompareLive, u"Compare Live Folders"_s, u"Compare current folders."_s,
         u"Compare Folders"_s, HOME_ICON_COMPARE, u"purple"_s, u"primary"_s,
         u"Compare two current folders."_s},
        {HomeWorkflow::CompareSaved, u"Compare Saved Versions"_s, u"Compare saved folder states."_s,
         u"Compare Records"_s, HOME_ICON_MANIFEST, u"purple"_s, u"primary"_s,
         u"Compare two previously saved folder records."_s},
        {HomeWorkflow::Profiles, u"Profiles"_s, u"Manage reusable check rules."_s, u"Open Profiles"_s,
         HOME_ICON_PROFILES, u"cyan"_s, u"secondary"_s, u"Manage Profiles and bundled Starter Templates."_s},
        {HomeWorkflow::VerifyAfterCopy, u"Verify After Copy"_s, u"Verify a destination against a record."_s,
         u"Verify After Copy"_s, HOME_ICON_VERIFY_AFTER_COPY, u"teal"_s, u"secondary"_s,
         u"Open the guided destination verification workflow using a saved record."_s},
    }};
    return definitions;
}

HomeWorkflowCard::HomeWorkflowCard(const HomeWorkflowCardDefinition& definition, QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"homeWorkflowCard"_s);
    setProperty("accent", definition.accent);
    setProperty("compact", false);
    setMinimumHeight(110);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 8, 12, 8);
    m_layout->setSpacing(4);

    // A plain QBoxLayout, so set_compact can switch it between icon above the text and icon beside
    // it.
    m_header = new QBoxLayout(QBoxLayout::TopToBottom);
    m_header->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(36, 36);
    m_icon->setPixmap(_home_workflow_icon_pixmap(definition.icon, 36));
    m_icon->setAccessibleName(definition.title + u" icon"_s);
    m_header->addWidget(m_icon);

    m_text = new QVBoxLayout();
    m_text->setSpacing(2);
    m_title = new QLabel(definition.title, this);
    m_title->setObjectName(u"homeWorkflowTitle"_s);
    m_description = new QLabel(definition.description, this);
    m_description->setObjectName(u"homeWorkflowDescription"_s);
    m_text->addWidget(m_title);
    m_text->addWidget(m_description);
    m_header->addLayout(m_text, 1);
    m_layout->addLayout(m_header);
    // The stretch pushes the action button to the bottom of the card.
    m_layout->addStretch(1);

    m_action = new QPushButton(definition.button, this);
    m_action->setObjectName(u"homeWorkflowAction"_s);
    m_action->setProperty("accent", definition.accent);
    m_action->setProperty("role", definition.role);
    m_action->setAccessibleName(definition.button);
    m_action->setToolTip(definition.tool_tip);
    m_action->setMinimumSize(120, 34);
    // The button is at least 120 pixels wide and always 34 pixels high.
    m_action->setFixedHeight(34);
    m_action->setCursor(Qt::PointingHandCursor);
    m_layout->addWidget(m_action);

    m_compact = true; // so that the first call applies the full arrangement
    set_compact(false);
}

void HomeWorkflowCard::set_compact(bool compact) {
    // Setting the same state again does nothing, so fit can call this on every resize.
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    // Compact cards get smaller margins and the icon to the left of the text; full cards put the
    // icon above, centred.
    if (compact) {
        m_layout->setContentsMargins(6, 4, 6, 4);
        m_layout->setSpacing(2);
        m_header->setDirection(QBoxLayout::LeftToRight);
        m_header->setAlignment(m_icon, Qt::AlignVCenter);
    } else {
        m_layout->setContentsMargins(12, 8, 12, 8);
        m_layout->setSpacing(4);
        m_header->setDirection(QBoxLayout::TopToBottom);
        m_header->setAlignment(m_icon, Qt::AlignHCenter);
    }
    const Qt::Alignment text_alignment =
        compact ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop;
    for (QLabel* label : {m_title, m_description}) {
        label->setAlignment(text_alignment);
        // Titles and descriptions wrap only in the compact form.
        label->setWordWrap(compact);
    }
    set_style_property(this, "compact", compact);
}

HomeWorkflowCards::HomeWorkflowCards(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"homeWorkflowCards"_s);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    for (const HomeWorkflowCardDefinition& definition : home_workflow_card_definitions()) {
        auto* card = new HomeWorkflowCard(definition, this);
        m_cards.push_back(card);
        // The workflow is captured by value, so each button reports its own card's workflow.
        connect(card->action(), &QPushButton::clicked, this,
                [this, workflow = definition.workflow] { emit workflow_requested(workflow); });
    }
    // Starts in three columns; fit re-places the cards once the page width is known.
    place_cards(3);
}

void HomeWorkflowCards::fit(int page_width) {
    // At or above WIDE_LAYOUT_WIDTH three columns, else at or above TWO_COLUMN_WIDTH two,
    // otherwise one.
    const int columns = page_width >= WIDE_LAYOUT_WIDTH ? 3 : page_width >= TWO_COLUMN_WIDTH ? 2 : 1;
    if (columns != m_columns) {
        place_cards(columns);
    }
    // Minimum card heights: 145 pixels for three columns, 108 for two and 116 for one.
    const int height = columns == 3 ? 145 : columns == 2 ? 108 : 116;
    for (HomeWorkflowCard* card : m_cards) {
        card->set_compact(columns < 3);
        if (card->minimumHeight() != height) {
            card->setMinimumHeight(height);
        }
        // A fixed vertical policy stops the grid from stretching the cards taller than their size
        // hint.
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

void HomeWorkflowCards::place_cards(int columns) {
    for (HomeWorkflowCard* card : m_cards) {
        // All cards are taken out first so none keeps its old cell; removeWidget does not delete
        // them.
        m_grid->removeWidget(card);
    }
    for (int column = 0; column < 3; ++column) {
        // Only the columns in use stretch; the rest of the three get 0 so they take no spare
        // width.
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    }
    for (int index = 0; index < static_cast<int>(m_cards.size()); ++index) {
        // Cards fill the grid row by row: with two columns the six cards take three rows and index
        // 4 lands at row 2, column 0.
        m_grid->addWidget(m_cards.at(static_cast<std::size_t>(index)), index / columns, index % columns);
    }
    m_columns = columns;
}

} // namespace norvale

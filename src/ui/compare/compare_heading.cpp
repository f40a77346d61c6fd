/*
 * Builds the Compare page's heading card: an icon, a title and subheading, a guidance toggle and a
 * help panel, with a second row that starts hidden. set_live sets the title and icon for the mode
 * and forgets the current arrangement. fit derives one of three arrangements from the compact and
 * live flags and rebuilds the layout only when that arrangement changes. arrange detaches the
 * subheading, toggle and help from every layout they could be in and puts them back for the chosen
 * arrangement, then sets the subheading text and visibility.
 */
#include "ui/compare/compare_heading.h"

#include "ui/help/context_help_panel.h"
#include "ui/shell/guidance_controller.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/page_heading.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

CompareHeading::CompareHeading(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"compareHeadingPanel"_s);
    setStyleSheet(
        themed_sheet(u"#compareHeadingPanel { border: 1px solid @compare_purple@; border-radius: 10px; "
                     u"background: @card_background@; }"_s));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 12, 14, 12);
    m_layout->setSpacing(8);

    m_row = new QHBoxLayout();
    m_row->setSpacing(12);
    m_icon = make_heading_icon(u"compareHeadingIcon"_s, this);
    m_icon->setStyleSheet(themed_sheet(u"#compareHeadingIcon { background: @compare_icon_background@; "
                                       u"border: 1px solid @compare_icon_border@; border-radius: 20px; }"_s));
    m_row->addWidget(m_icon, 0, Qt::AlignTop);

    m_text = new QVBoxLayout();
    m_text->setSpacing(2);
    // Title and subheading start empty; set_live and arrange fill them in.
    m_title = make_page_title(QString(), u"purple"_s, this, LabelOption::PlainText);
    m_subheading = make_page_description(QString(), this, LabelOption::PlainText);
    m_text->addWidget(m_title);
    m_text->addWidget(m_subheading);
    m_row->addLayout(m_text, 1);

    m_tools = new QHBoxLayout();
    m_tools->setSpacing(10);
    m_guidance_toggle = make_guidance_toggle(u"compareGuidanceToggle"_s, this);
    m_help = build_context_help_panel({u"compare.baseline"_s, u"compare.current"_s, u"compare.added"_s,
                                       u"compare.removed"_s, u"compare.modified"_s,
                                       u"compare.likely_renamed"_s, u"compare.unchanged"_s},
                                      u"What does this mean?"_s, this);
    m_help->button()->setAccessibleName(u"Compare help"_s);
    m_help->button()->setToolTip(u"Explain Compare folders and results."_s);
    m_help->label()->setObjectName(u"compareHelpText"_s);
    m_tools->addWidget(m_guidance_toggle);
    m_tools->addWidget(m_help);
    m_row->addLayout(m_tools);
    m_layout->addLayout(m_row);

    // The second row is its own widget so the whole row can be shown or hidden at once.
    m_second_row = new QWidget(this);
    m_second_layout = new QHBoxLayout(m_second_row);
    m_second_layout->setContentsMargins(0, 0, 0, 0);
    m_second_layout->setSpacing(10);
    m_layout->addWidget(m_second_row);
    m_second_row->hide();
}

QLabel* CompareHeading::help_text() const {
    return m_help->label();
}

void CompareHeading::set_live(bool live) {
    m_title->setText(live ? u"Compare Live Folders"_s : u"Compare Saved Versions"_s);
    m_icon->setAccessibleName(live ? u"Compare Live Folders icon"_s : u"Compare Saved Versions icon"_s);
    m_icon->setPixmap(
        make_glyph_pixmap(live ? u"compare"_s : u"manifest"_s, QColor(THEME.compare_accent_text), 22));
    // Needed because the subheading text depends on live while Wide does not: without the reset, a
    // wide heading switching mode would keep fit from re-arranging and keep the old subheading.
    m_arrangement.reset();
}

void CompareHeading::fit(bool compact, bool live, bool guidance_shown) {
    // Not compact always gives Wide; compact with live false gives CompactSaved, which moves the
    // subheading, toggle and help into the second row.
    const Arrangement arrangement =
        !compact ? Arrangement::Wide : (live ? Arrangement::CompactLive : Arrangement::CompactSaved);
    if (m_arrangement != arrangement) {
        arrange(arrangement, compact, live, guidance_shown);
    }
    // Runs on every call, not only on a re-arrangement.
    m_help->set_button_text(compact ? u"Help"_s : u"What does this mean?"_s);
}

void CompareHeading::arrange(Arrangement arrangement, bool compact, bool live, bool guidance_shown) {
    m_arrangement = arrangement;
    // QLayout::removeWidget ignores a widget the layout does not hold, so removing from every
    // possible layout detaches each widget wherever it currently sits.
    m_text->removeWidget(m_subheading);
    m_layout->removeWidget(m_subheading);
    m_second_layout->removeWidget(m_subheading);
    m_tools->removeWidget(m_guidance_toggle);
    m_tools->removeWidget(m_help);
    m_second_layout->removeWidget(m_guidance_toggle);
    m_second_layout->removeWidget(m_help);
    // Deletes any layout items still left in the second row, so it starts empty before refilling.
    while (m_second_layout->count() > 0) {
        delete m_second_layout->takeAt(0);
    }
    switch (arrangement) {
    case Arrangement::Wide:
        m_text->addWidget(m_subheading);
        m_tools->addWidget(m_guidance_toggle);
        m_tools->addWidget(m_help);
        m_second_row->hide();
        break;
    case Arrangement::CompactLive:
        // Index 1 puts the subheading directly under the first row and above the hidden second
        // row.
        m_layout->insertWidget(1, m_subheading);
        m_tools->addWidget(m_guidance_toggle);
        m_tools->addWidget(m_help);
        m_second_row->hide();
        break;
    case Arrangement::CompactSaved:
        // Stretch 1 lets the subheading take the row's spare width and pushes the toggle and help
        // to the right.
        m_second_layout->addWidget(m_subheading, 1);
        m_second_layout->addWidget(m_guidance_toggle);
        m_second_layout->addWidget(m_help);
        m_second_row->show();
        break;
    }
    // Compact saved mode uses the short text; live mode uses the same text at any width.
    m_subheading->setText(
        live ? u"Compare the files in two current folders."_s
             : (compact ? u"Earlier vs Newer Saved Records."_s
                        : u"Compare two recorded folder states; current folders are not scanned."_s));
    // The subheading shows only while guidance is shown.
    m_subheading->setVisible(guidance_shown);
}

} // namespace norvale

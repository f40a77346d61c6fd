/*
 * Builds the Check page heading as a single grid row: icon, title, description, guidance toggle
 * and help panel. The description sits in column 2, the only column that stretches. set_compact
 * moves the description onto row 1 across all five columns and shortens the help button's text.
 * The call can be repeated in either direction, because it always removes the description before
 * placing it again.
 */
#include "ui/check/check_heading.h"

#include "ui/help/context_help_panel.h"
#include "ui/shell/guidance_controller.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/page_heading.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace norvale {

CheckHeading::CheckHeading(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"checkHeadingPanel"_s);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(12);

    QLabel* icon = make_heading_icon(u"checkHeadingIcon"_s, this);
    icon->setAccessibleName(u"Check Folder icon"_s);
    icon->setPixmap(make_glyph_pixmap(u"folder"_s, QColor(THEME.bright_text), 20));
    // The border radius of 20px matches the icon's rounded background to the style sheet used for
    // it.
    icon->setStyleSheet(themed_sheet(u"background: @primary_blue@; border-radius: 20px;"_s));
    icon->setProperty("keepIntrinsicWidth", true);

    QLabel* title = make_page_title(u"Check Folder"_s, u"blue"_s, this, LabelOption::KeepIntrinsicWidth);
    m_subheading = make_page_description(u"Scan a folder and check it against the selected profile."_s, this,
                                         LabelOption::WordWrap);
    m_toggle = make_guidance_toggle(u"checkGuidanceToggle"_s, this);

    m_page_help = build_context_help_panel({u"check.profile"_s, u"check.starter_template"_s,
                                            u"check.required_paths"_s, u"check.file_type_rules"_s,
                                            u"check.empty_file"_s, u"check.duplicate_content"_s,
                                            u"check.filename_validation"_s, u"check.sequence_validation"_s},
                                           u"What does this mean?"_s, this);
    m_page_help->button()->setToolTip(u"Explain Check Folder requirements and results."_s);

    m_layout->addWidget(icon, 0, 0);
    m_layout->addWidget(title, 0, 1);
    m_layout->addWidget(m_subheading, 0, 2);
    m_layout->addWidget(m_toggle, 0, 3);
    m_layout->addWidget(m_page_help, 0, 4);
    // Only the description's column stretches, so the icon, title, toggle and help panel keep
    // their own widths.
    m_layout->setColumnStretch(2, 1);
}

void CheckHeading::set_compact(bool compact) {
    m_page_help->set_button_text(compact ? u"Help"_s : u"What does this mean?"_s);
    // The description is removed first so that it is never held in two grid cells. removeWidget
    // leaves the widget's parent unchanged.
    m_layout->removeWidget(m_subheading);
    if (compact) {
        // Row 1, column 0, spanning 1 row and 5 columns: a full-width line below all of the
        // heading's items.
        m_layout->addWidget(m_subheading, 1, 0, 1, 5);
    } else {
        m_layout->addWidget(m_subheading, 0, 2);
    }
}

} // namespace norvale

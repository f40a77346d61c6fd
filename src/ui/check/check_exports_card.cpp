/*
 * Builds the "Save Reports & Records" card: a title, an intro line, a row of five buttons of equal
 * height and a help panel about what the receipt proves. Four of the buttons and the two actions
 * of the "More exports" menu are each wired straight to a request signal of their own, so the card
 * saves nothing itself. The fifth button only opens that menu. The card keeps no state beyond the
 * widget pointers it hands out through its accessors.
 */
#include "ui/check/check_exports_card.h"

#include "ui/check/check_button.h"
#include "ui/help/context_help_panel.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/wrapping_layout.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Applied only through themed_sheet below, which receives the @…@ tokens exactly as written here.
const QString MORE_EXPORTS_MENU_SHEET = uR"(
QMenu { background: @control_background@; border: 1px solid @control_border@; color: @bright_text@; padding: 4px; }
QMenu::item { padding: 6px 22px 6px 8px; }
QMenu::item:selected { background: @menu_selected_background@; }
QMenu::item:disabled { color: @menu_disabled_text@; }
)"_s;

} // namespace

CheckExportsCard::CheckExportsCard(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"afterActionCard"_s);
    setAccessibleName(u"Save Reports & Records"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(
        make_label(u"Save Reports & Records"_s, u"sectionTitle"_s, this, LabelOption::KeepIntrinsicWidth));
    m_intro = make_label(u"Save reports and records as evidence of the enabled checks."_s, u"helperText"_s,
                         this, LabelOption::WordWrap);
    layout->addWidget(m_intro);

    // The buttons sit in their own host widget, so their layout (spacing 8, no margins) is
    // separate from the card's vertical layout.
    auto* buttons_host = new QWidget(this);
    auto* buttons = new WrappingLayout(buttons_host, 8);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_save_csv_button = make_check_button(u"Save CSV Report"_s, u"saveCsvReportButton"_s, buttons_host);
    m_save_pdf_button = make_check_button(u"Save PDF Receipt"_s, u"savePdfReceiptButton"_s, buttons_host);
    m_save_record_button = make_check_button(u"Save Record"_s, u"saveRecordButton"_s, buttons_host);
    m_save_html_button =
        make_check_button(u"Save HTML Report"_s, u"saveCheckHtmlReportButton"_s, buttons_host);
    // The accessible name differs from the visible text so that a screen reader says which kind of
    // report this button saves.
    m_save_html_button->setAccessibleName(u"Save Check HTML Report"_s);
    m_save_html_button->setToolTip(
        u"Save a self-contained offline report for the current completed Check result."_s);
    m_more_exports_button = make_check_button(u"More exports"_s, u"moreCheckExportsButton"_s, buttons_host);
    m_more_exports_button->setAccessibleName(u"More Check exports"_s);
    m_more_exports_button->setToolTip(u"Open additional Check export actions."_s);
    // The menu is parented to its button, so it lives and dies with it. After setMenu below,
    // pressing the button opens the menu, and this button gets no signal connection of its own.
    auto* menu = new QMenu(m_more_exports_button);
    menu->setAccessibleName(u"More Check exports"_s);
    menu->setStyleSheet(themed_sheet(MORE_EXPORTS_MENU_SHEET));
    m_inventory_action = menu->addAction(u"Save Record Inventory CSV"_s);
    m_checksums_action = menu->addAction(u"Save SHA-256 Checksums"_s);
    m_inventory_action->setToolTip(
        u"Save the path, size and SHA-256 of every file as CSV for a spreadsheet. A name that a spreadsheet "
        u"would read as a formula starts with an apostrophe there; the saved record and the SHA-256 "
        u"checksums keep every name exactly."_s);
    m_checksums_action->setToolTip(u"Save a SHA-256 checksum list that sha256sum -c can verify."_s);
    // A QMenu shows no action tooltips unless this is set, so without it the two tooltips above
    // would never appear.
    menu->setToolTipsVisible(true);
    m_more_exports_button->setMenu(menu);
    // The buttons are added in this order, which is the order they take in the row. Each one gets
    // the same fixed height of 34.
    for (QPushButton* button : {m_save_csv_button, m_save_pdf_button, m_save_record_button,
                                m_save_html_button, m_more_exports_button}) {
        button->setFixedHeight(34);
        buttons->addWidget(button);
    }
    layout->addWidget(buttons_host);
    ContextHelpPanel* help =
        build_context_help_panel({u"proof.receipt"_s, u"proof.confirms"_s, u"proof.does_not_confirm"_s},
                                 u"What does the receipt prove?"_s, this);
    layout->addWidget(help);

    // Each click is re-emitted as a request signal that takes no arguments. The checked flag that
    // clicked carries is dropped.
    connect(m_save_csv_button, &QPushButton::clicked, this, &CheckExportsCard::save_csv_requested);
    connect(m_save_pdf_button, &QPushButton::clicked, this, &CheckExportsCard::save_pdf_requested);
    connect(m_save_record_button, &QPushButton::clicked, this, &CheckExportsCard::save_record_requested);
    connect(m_save_html_button, &QPushButton::clicked, this, &CheckExportsCard::save_html_requested);
    // The menu actions report through triggered, in the same way the buttons report through
    // clicked.
    connect(m_inventory_action, &QAction::triggered, this, &CheckExportsCard::save_inventory_requested);
    connect(m_checksums_action, &QAction::triggered, this, &CheckExportsCard::save_checksums_requested);
}

} // namespace norvale

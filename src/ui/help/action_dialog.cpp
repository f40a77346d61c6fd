/*
 * Builds the modal action dialog. It holds a heading and a body, shown either as a read-only
 * plain-text editor or as a wrapped rich-text label in a scroll area. Below come an optional
 * preference check box and a wrapping row of action buttons that ends in a close button. Each
 * action button records its key in m_selected and accepts; close rejects. Buttons take their style
 * from the role property written by to_string. The size comes from action_dialog_size, bounded by
 * available_size_for the parent, or the dialog itself when there is none.
 */
#include "ui/help/action_dialog.h"

#include "diagnostics/log.h"
#include "ui/shell/screen_fit.h"
#include "ui/widgets/wrapping_layout.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The @name@ tokens are placeholders: action_dialog_stylesheet passes this template and a theme to
// themed_sheet. The [role=...] selectors match the strings to_string writes into each button's
// role property.
const QString DIALOG_SHEET = uR"(
QDialog { background: @app_background@; }
* { color: @secondary_text@; font-size: @body_size@px; font-family: @font_families@; }
QLabel { background: transparent; }
#dialogHeading { color: @title_text@; font-size: 22px; font-weight: 700; }
#dialogBodyLabel { color: @dialog_body_text@; }
#dialogBodyScroll, #dialogBodyScroll > QWidget, #dialogBodyContent { background: transparent; border: none; }
#dialogBodyEditor { background: @text_box_background@; border: 1px solid @text_box_border@; border-radius: 8px;
    color: @text_box_text@; padding: 8px; selection-background-color: @text_box_selection@; }
QPushButton { background: @control_background@; border: 1px solid @control_border@; border-radius: 8px;
    padding: 8px 12px; color: @control_text@; min-height: 38px; }
#checkScrollContent QPushButton, #verifyScrollContent QPushButton, #compareScrollContent QPushButton {
    min-height: 24px; padding: 5px 10px; }
#contextHelpButton, #compactDisclosure, QWidget #contextHelpButton, QWidget #compactDisclosure {
    min-height: 18px; padding: 3px 7px; }
QPushButton:hover { background: @control_hover@; }
QPushButton[role="secondary"] { background: @secondary_button_background@; border-color: @secondary_button_border@;
    color: @secondary_button_text@; }
QPushButton[role="secondary"]:hover { background: @secondary_button_hover@; }
QPushButton[role="primary"] { background: @primary_button_background@; border-color: @primary_button_border@;
    color: @primary_button_text@; font-weight: 600; }
QPushButton[role="primary"]:hover { background: @primary_button_hover@; }
QPushButton[role="danger"] { background: @danger_button_background@; border-color: @danger_button_border@;
    color: @danger_button_text@; }
QPushButton[role="danger"]:hover { background: @danger_button_hover@; }
QPushButton:focus, QPushButton[role="secondary"]:focus, QPushButton[role="primary"]:focus,
QPushButton[role="danger"]:focus { border-color: @focus_border@; }
)"_s;

// The body keeps its line breaks and runs of spaces; rich text only adds the looser line height.
QString body_markup(const QString& body) {
    // Escaping first makes markup in the body show as literal text: a < b is displayed as written
    // instead of opening a tag.
    return u"<div style=\"line-height: 140%; white-space: pre-wrap;\">"_s + body.toHtmlEscaped() +
           u"</div>"_s;
}

} // namespace

QString to_string(ActionRole role) {
    switch (role) {
    case ActionRole::Primary:
        return u"primary"_s;
    case ActionRole::Danger:
        return u"danger"_s;
    case ActionRole::Secondary:
        // Secondary, and any value the switch does not list, reaches the shared return below.
        break;
    }
    return u"secondary"_s;
}

ActionDialogRequest information_request(const QString& title, const QString& heading, const QString& body,
                                        bool scrollable_body) {
    // Only these four fields are set; every other field of the request keeps its default value.
    ActionDialogRequest request;
    request.title = title;
    request.heading = heading;
    request.body = body;
    request.scrollable_body = scrollable_body;
    return request;
}

QSize action_dialog_size(bool scrollable_body, std::optional<QSize> available) {
    // The default size only ever shrinks. Each side becomes the smaller of the default and the
    // available space minus its margin, floored at 360 wide and 280 high. For a scrollable body,
    // if the available width less WIDTH_MARGIN is 500, the width is 500; if it is 200, the floor
    // makes it 360.
    QSize size = scrollable_body ? QSize(760, 520) : QSize(640, 360);
    if (available) {
        size = size.boundedTo(QSize(std::max(available->width() - WIDTH_MARGIN, 360),
                                    std::max(available->height() - HEIGHT_MARGIN, 280)));
    }
    return size;
}

QString action_dialog_stylesheet(const TolvernTheme& theme) {
    return themed_sheet(DIALOG_SHEET, theme);
}

TolvernActionDialog::TolvernActionDialog(const ActionDialogRequest& request, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(request.title);
    setModal(true);
    setStyleSheet(action_dialog_stylesheet());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    m_heading = new QLabel(request.heading, this);
    m_heading->setObjectName(u"dialogHeading"_s);
    m_heading->setWordWrap(true);
    // Plain text, so a heading is never read as markup.
    m_heading->setTextFormat(Qt::PlainText);
    layout->addWidget(m_heading);

    if (request.scrollable_body) {
        m_body_editor = new QPlainTextEdit(this);
        m_body_editor->setObjectName(u"dialogBodyEditor"_s);
        m_body_editor->setReadOnly(true);
        m_body_editor->setPlainText(request.body);
        m_body_editor->setMinimumHeight(320);
        layout->addWidget(m_body_editor, 1);
    } else {
        m_body_scroll = new QScrollArea(this);
        m_body_scroll->setObjectName(u"dialogBodyScroll"_s);
        m_body_scroll->setFrameShape(QFrame::NoFrame);
        m_body_scroll->setWidgetResizable(true);
        // With horizontal scrolling off, the resizable content takes the viewport's width, and the
        // word-wrapped label wraps to it.
        m_body_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget(m_body_scroll);
        content->setObjectName(u"dialogBodyContent"_s);
        auto* content_layout = new QVBoxLayout(content);
        content_layout->setContentsMargins(0, 0, 0, 0);
        m_body_label = new QLabel(content);
        m_body_label->setObjectName(u"dialogBodyLabel"_s);
        m_body_label->setTextFormat(Qt::RichText);
        m_body_label->setText(body_markup(request.body));
        m_body_label->setWordWrap(true);
        m_body_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_body_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The label holds markup, so the raw body is given as its accessible name.
        m_body_label->setAccessibleName(request.body);
        content_layout->addWidget(m_body_label);
        // The stretch keeps a short body at the top of the scroll area.
        content_layout->addStretch(1);
        m_body_scroll->setWidget(content);
        layout->addWidget(m_body_scroll, 1);
    }

    if (request.preference) {
        m_preference = new QCheckBox(request.preference->label, this);
        m_preference->setAccessibleName(request.preference->label);
        m_preference->setChecked(request.preference->checked);
        // The callback is kept so on_preference_toggled can store each change; with no callback,
        // every toggle is accepted.
        m_on_preference_change = request.preference->on_change;
        connect(m_preference, &QCheckBox::toggled, this, &TolvernActionDialog::on_preference_toggled);
        layout->addWidget(m_preference);
    }

    auto* button_row = new QWidget(this);
    auto* buttons = new WrappingLayout(button_row, 8);
    for (const DialogAction& action : request.actions) {
        auto* button = new QPushButton(action.label, button_row);
        button->setProperty("role", to_string(action.role));
        button->setAccessibleName(action.label);
        // Action buttons do not become default on focus, so Enter goes to the close button, which
        // is made default below.
        button->setAutoDefault(false);
        // The key is copied into the lambda, so each button sets its own key when clicked.
        const QString key = action.key;
        connect(button, &QPushButton::clicked, this, [this, key] {
            m_selected = key;
            accept();
        });
        buttons->addWidget(button);
        m_buttons << button;
    }
    auto* close = new QPushButton(request.close_label, button_row);
    close->setProperty("role", to_string(ActionRole::Secondary));
    close->setAccessibleName(request.close_label);
    close->setDefault(true);
    // Close rejects without touching m_selected.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    m_buttons << close;
    layout->addWidget(button_row);

    // Sized after every widget exists, using the parent's available space, or the dialog's own
    // when there is no parent.
    resize(action_dialog_size(request.scrollable_body, available_size_for(parent ? parent : this)));
}

void TolvernActionDialog::on_preference_toggled(bool checked) {
    bool stored = false;
    try {
        // With no callback the change counts as stored; otherwise the callback's return value
        // decides. A thrown std::exception leaves stored false.
        stored = !m_on_preference_change || m_on_preference_change(checked);
    } catch (const std::exception&) {
        log_exception(u"Preference change failed"_s, u"dialog_preference_change_failed"_s);
    }
    if (!stored) {
        // The blocker stops the reverting setChecked from emitting toggled and calling this slot
        // again, so a refused change flips the box back exactly once.
        const QSignalBlocker blocker(m_preference);
        m_preference->setChecked(!checked);
    }
}

} // namespace norvale

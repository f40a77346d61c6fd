/*
 * Builds the Live Folders form and keeps its two folder fields in step with the picker. Each field
 * sits in a card beside its Choose button inside a responsive column host, with Compare and Cancel
 * below. Text changes refresh the field's tool tip and emit inputs_changed. The Choose buttons
 * open m_picker and write the chosen folder back, which runs the same change path. The page reads
 * or completes the fields through inputs, filled and fill_empty, and listens for
 * compare_requested.
 */
#include "ui/compare/live_folder_inputs.h"

#include "ui/compare/compare_widgets.h"
#include "ui/widgets/responsive_columns_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// An empty field shows its placeholder as its tool tip, a filled one its whole path.
void update_folder_tool_tip(QLineEdit* field) {
    field->setToolTip(field->text().isEmpty() ? field->placeholderText() : field->text());
}

} // namespace

LiveFolderInputs::LiveFolderInputs(ComparePathPicker picker, QWidget* parent)
    : QWidget(parent)
    , m_picker(std::move(picker)) {
    setObjectName(u"compareLiveForm"_s);
    // The style sheet gives the form its background, which a subclass of QWidget only paints when asked.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* columns_host = new QWidget(this);
    auto* columns = new ResponsiveColumnsLayout(columns_host, 12);
    columns->setContentsMargins(0, 0, 0, 0);
    m_folder_a_edit =
        make_compare_path_field(u"Folder A (earlier/original)"_s, u"compareFolderAEdit"_s, columns_host);
    m_folder_a_edit->setAccessibleName(u"Earlier/original folder (Folder A)"_s);
    m_choose_a_button =
        make_compare_button(u"Choose Folder A"_s, u"compareChooseFolderAButton"_s, columns_host);
    m_folder_b_edit =
        make_compare_path_field(u"Folder B (newer/destination)"_s, u"compareFolderBEdit"_s, columns_host);
    m_folder_b_edit->setAccessibleName(u"Newer/destination folder (Folder B)"_s);
    m_choose_b_button =
        make_compare_button(u"Choose Folder B"_s, u"compareChooseFolderBButton"_s, columns_host);
    columns->addWidget(make_compare_input_card(u"Earlier/original folder (Folder A)"_s, m_folder_a_edit,
                                               m_choose_a_button, columns_host));
    columns->addWidget(make_compare_input_card(u"Newer/destination folder (Folder B)"_s, m_folder_b_edit,
                                               m_choose_b_button, columns_host));
    layout->addWidget(columns_host);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_compare_button = make_compare_button(u"Compare"_s, u"compareLiveButton"_s, this, u"primary"_s);
    m_compare_button->setToolTip(u"Compare current files in Folder A and Folder B."_s);
    m_cancel_button = make_compare_button(u"Cancel"_s, u"compareLiveCancelButton"_s, this);
    m_cancel_button->setToolTip(
        u"Cancel the active live folder comparison. A cancelled result cannot be exported."_s);
    // Cancel starts disabled, and nothing in this form enables it.
    m_cancel_button->setEnabled(false);
    buttons->addWidget(m_compare_button);
    buttons->addWidget(m_cancel_button);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // offer_recent is optional; when set, it is called once for each path field.
    if (m_picker.offer_recent) {
        for (QLineEdit* field : {m_folder_a_edit, m_folder_b_edit}) {
            m_picker.offer_recent(field);
        }
    }
    for (QLineEdit* field : {m_folder_a_edit, m_folder_b_edit}) {
        // The lambda captures field, so each connection updates the tool tip of the field that
        // changed.
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            update_folder_tool_tip(field);
            emit inputs_changed();
        });
    }
    // The connections above only react to later edits, so the starting tool tips are set here,
    // giving an empty field its placeholder.
    update_folder_tool_tip(m_folder_a_edit);
    update_folder_tool_tip(m_folder_b_edit);
    connect(m_choose_a_button, &QPushButton::clicked, this, &LiveFolderInputs::choose_folder_a);
    connect(m_choose_b_button, &QPushButton::clicked, this, &LiveFolderInputs::choose_folder_b);
    // The click is forwarded as compare_requested; the form itself starts no comparison.
    connect(m_compare_button, &QPushButton::clicked, this, &LiveFolderInputs::compare_requested);
}

std::pair<QString, QString> LiveFolderInputs::inputs() const {
    return {path_field_text(m_folder_a_edit), path_field_text(m_folder_b_edit)};
}

bool LiveFolderInputs::filled() const {
    const auto [folder_a, folder_b] = inputs();
    // Both folders must be non-empty; one filled field is not enough.
    return !folder_a.isEmpty() && !folder_b.isEmpty();
}

void LiveFolderInputs::set_folders(const QString& folder_a, const QString& folder_b) {
    // setText fires textChanged, so a filled value also updates the tool tip and emits
    // inputs_changed. An empty argument is skipped rather than clearing the field.
    if (!folder_a.isEmpty()) {
        m_folder_a_edit->setText(folder_a);
    }
    if (!folder_b.isEmpty()) {
        m_folder_b_edit->setText(folder_b);
    }
}

bool LiveFolderInputs::fill_empty() {
    // && short-circuits, so if the Folder A call returns false, Folder B is never asked. Only the
    // Folder B call is given the Folder A field.
    return fill_if_empty(m_picker, m_folder_a_edit, PickerCategory::CompareFolderA, u"Choose Folder A"_s,
                         nullptr) &&
           fill_if_empty(m_picker, m_folder_b_edit, PickerCategory::CompareFolderB, u"Choose Folder B"_s,
                         m_folder_a_edit);
}

QList<QWidget*> LiveFolderInputs::input_controls() const {
    // Compare and Cancel are left out, so the page can lock these four controls without touching
    // the run buttons.
    return {m_folder_a_edit, m_choose_a_button, m_folder_b_edit, m_choose_b_button};
}

void LiveFolderInputs::choose_folder_a() {
    const QString chosen = m_picker.choose(PickerCategory::CompareFolderA, u"Choose Folder A"_s,
                                           path_field_text(m_folder_a_edit), QString());
    // An empty result means the picker was dismissed, so the field and the remembered folders stay
    // as they were.
    if (chosen.isEmpty()) {
        return;
    }
    m_folder_a_edit->setText(chosen);
    // Folder B usually sits next to Folder A.
    m_picker.remember(PickerCategory::CompareFolderA, chosen);
    m_picker.remember(PickerCategory::CompareFolderB, chosen);
}

void LiveFolderInputs::choose_folder_b() {
    // Unlike choose_folder_a, this passes the Folder A text as the last argument and remembers
    // only the Folder B category.
    const QString chosen =
        m_picker.choose(PickerCategory::CompareFolderB, u"Choose Folder B"_s,
                        path_field_text(m_folder_b_edit), path_field_text(m_folder_a_edit));
    if (chosen.isEmpty()) {
        return;
    }
    m_folder_b_edit->setText(chosen);
    m_picker.remember(PickerCategory::CompareFolderB, chosen);
}

} // namespace norvale

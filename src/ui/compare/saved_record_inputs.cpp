/*
 * Builds the Saved Versions form: an earlier and a newer record path, each with a Browse button,
 * in two cards inside a responsive column host. Edits to either field are forwarded straight as
 * inputs_changed. Browse opens m_picker and writes the chosen file back into its field. The page
 * reads the paths through inputs, filled and fill_empty, and locks input_controls while it runs.
 */
#include "ui/compare/saved_record_inputs.h"

#include "ui/compare/compare_widgets.h"
#include "ui/widgets/responsive_columns_layout.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
SavedRecordInputs::SavedRecordInputs(ComparePathPicker picker, QWidget* parent)
    : QWidget(parent)
    , m_picker(std::move(picker)) {
    setObjectName(u"compareSavedForm"_s);
    // The style sheet gives the form its background, which a subclass of QWidget only paints when asked.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    // Unlike the Live Folders form, the outer layout keeps its default spacing and holds only the
    // columns; no run button is added here.
    auto* columns_host = new QWidget(this);
    auto* columns = new ResponsiveColumnsLayout(columns_host, 12);
    columns->setContentsMargins(0, 0, 0, 0);
    m_earlier_edit = make_compare_path_field(u"Earlier saved record (.json)"_s, u"compareEarlierRecordEdit"_s,
                                             columns_host);
    m_earlier_edit->setAccessibleName(u"Earlier Saved Record path"_s);
    m_browse_earlier_button = make_compare_button(u"Browse"_s, u"compareEarlierBrowseButton"_s, columns_host);
    m_browse_earlier_button->setAccessibleName(u"Browse for the earlier saved record"_s);
    m_newer_edit =
        make_compare_path_field(u"Newer saved record (.json)"_s, u"compareNewerRecordEdit"_s, columns_host);
    m_newer_edit->setAccessibleName(u"Newer Saved Record path"_s);
    m_browse_newer_button = make_compare_button(u"Browse"_s, u"compareNewerBrowseButton"_s, columns_host);
    m_browse_newer_button->setAccessibleName(u"Browse for the newer saved record"_s);
    columns->addWidget(make_compare_input_card(u"Earlier Saved Record"_s, m_earlier_edit,
                                               m_browse_earlier_button, columns_host));
    columns->addWidget(
        make_compare_input_card(u"Newer Saved Record"_s, m_newer_edit, m_browse_newer_button, columns_host));
    layout->addWidget(columns_host);

    // offer_recent is optional; when set, it is called once for each path field.
    if (m_picker.offer_recent) {
        for (QLineEdit* field : {m_earlier_edit, m_newer_edit}) {
            m_picker.offer_recent(field);
        }
    }
    for (QLineEdit* field : {m_earlier_edit, m_newer_edit}) {
        // This connects one signal straight to another, so no tool tip is kept in step with the
        // text here, unlike the Live Folders form.
        connect(field, &QLineEdit::textChanged, this, &SavedRecordInputs::inputs_changed);
    }
    connect(m_browse_earlier_button, &QPushButton::clicked, this, &SavedRecordInputs::browse_earlier);
    connect(m_browse_newer_button, &QPushButton::clicked, this, &SavedRecordInputs::browse_newer);
}

std::pair<QString, QString> SavedRecordInputs::inputs() const {
    return {path_field_text(m_earlier_edit), path_field_text(m_newer_edit)};
}

bool SavedRecordInputs::filled() const {
    const auto [earlier, newer] = inputs();
    // True only when both paths are non-empty.
    return !earlier.isEmpty() && !newer.isEmpty();
}

bool SavedRecordInputs::fill_empty() {
    // && short-circuits, so if the earlier record's call returns false, the newer one is never
    // asked. Only the newer call is given the earlier field.
    return fill_if_empty(m_picker, m_earlier_edit, PickerCategory::CompareEarlierRecord,
                         u"Choose Earlier Version"_s, nullptr) &&
           fill_if_empty(m_picker, m_newer_edit, PickerCategory::CompareNewerRecord,
                         u"Choose Newer Version"_s, m_earlier_edit);
}

QList<QWidget*> SavedRecordInputs::input_controls() const {
    // These are the four controls the page can disable together, in their order on the form; no
    // run button is among them.
    return {m_earlier_edit, m_browse_earlier_button, m_newer_edit, m_browse_newer_button};
}

void SavedRecordInputs::browse_earlier() {
    const QString chosen = m_picker.choose(PickerCategory::CompareEarlierRecord, u"Choose Earlier Version"_s,
                                           path_field_text(m_earlier_edit), QString());
    // An empty result means the picker was dismissed, so the field and the remembered locations
    // are left untouched.
    if (chosen.isEmpty()) {
        return;
    }
    m_earlier_edit->setText(chosen);
    // The newer record usually sits next to the earlier one.
    m_picker.remember(PickerCategory::CompareEarlierRecord, chosen);
    m_picker.remember(PickerCategory::CompareNewerRecord, chosen);
}

void SavedRecordInputs::browse_newer() {
    // The earlier record's path goes as the last argument. Only the newer category is remembered,
    // so browsing here leaves the earlier record's remembered location as it was.
    const QString chosen = m_picker.choose(PickerCategory::CompareNewerRecord, u"Choose Newer Version"_s,
                                           path_field_text(m_newer_edit), path_field_text(m_earlier_edit));
    if (chosen.isEmpty()) {
        return;
    }
    m_newer_edit->setText(chosen);
    m_picker.remember(PickerCategory::CompareNewerRecord, chosen);
}

} // namespace norvale

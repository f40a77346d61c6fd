#pragma once

#include "ui/compare/compare_path_picker.h"

#include <QList>
#include <QWidget>

#include <utility>

class QLineEdit;
class QPushButton;

namespace norvale {

// The Saved Versions form: the earlier and the newer saved record with their Browse buttons. Its run button
// sits in the page's progress row, so the page starts the comparison.
class SavedRecordInputs final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SavedRecordInputs)

public:
    explicit SavedRecordInputs(ComparePathPicker picker, QWidget* parent = nullptr);

    // The earlier and the newer record's paths, trimmed.
    std::pair<QString, QString> inputs() const;
    bool filled() const;
    // Asks for each empty record in turn; false when the user cancelled a picker.
    bool fill_empty();

    // The two path fields, in their order on the form.
    QList<QLineEdit*> path_fields() const { return {m_earlier_edit, m_newer_edit}; }
    // The fields and their Browse buttons, locked while background work runs.
    QList<QWidget*> input_controls() const;

signals:
    void inputs_changed();

private:
    void browse_earlier();
    void browse_newer();

    ComparePathPicker m_picker;
    QLineEdit* m_earlier_edit = nullptr;
    QLineEdit* m_newer_edit = nullptr;
    QPushButton* m_browse_earlier_button = nullptr;
    QPushButton* m_browse_newer_button = nullptr;
};

} // namespace norvale

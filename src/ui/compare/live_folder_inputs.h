#pragma once

#include "ui/compare/compare_path_picker.h"

#include <QList>
#include <QWidget>

#include <utility>

class QLineEdit;
class QPushButton;

namespace norvale {

// The Live Folders form: Folder A and Folder B with their pickers, and the Compare and Cancel buttons. The
// page runs the comparison; this form only holds the two folders and asks.
class LiveFolderInputs final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveFolderInputs)

public:
    explicit LiveFolderInputs(ComparePathPicker picker, QWidget* parent = nullptr);

    // Folder A and Folder B, trimmed.
    std::pair<QString, QString> inputs() const;
    bool filled() const;
    // Fills the given folders; an empty one leaves its field as it is.
    void set_folders(const QString& folder_a, const QString& folder_b);
    // Asks for each empty folder in turn; false when the user cancelled a picker.
    bool fill_empty();

    // The two path fields, in their order on the form.
    QList<QLineEdit*> path_fields() const { return {m_folder_a_edit, m_folder_b_edit}; }
    // The fields and their pickers, locked while background work runs.
    QList<QWidget*> input_controls() const;
    QPushButton* compare_button() const { return m_compare_button; }
    QPushButton* cancel_button() const { return m_cancel_button; }

signals:
    void inputs_changed();
    void compare_requested();

private:
    void choose_folder_a();
    void choose_folder_b();

    ComparePathPicker m_picker;
    QLineEdit* m_folder_a_edit = nullptr;
    QLineEdit* m_folder_b_edit = nullptr;
    QPushButton* m_choose_a_button = nullptr;
    QPushButton* m_choose_b_button = nullptr;
    QPushButton* m_compare_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
};

} // namespace norvale

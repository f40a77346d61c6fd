#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace norvale {

class ExpandableDetails;
struct ProfileLibraryEntry;

// What the details card shows about a selected profile, read from its file at selection time.
struct ProfileDetailsView {
    QString path;
    QString name;
    QString origin;
    QString purpose;
    QString checks;
    QString metadata;
    bool valid = false; // the profile loaded, so its actions apply
};

// Reads the profile at `path`; a file that does not load gives a view that says so and is not valid.
ProfileDetailsView read_profile_details(const QString& path);

// The details card beside the saved profiles list: name, origin, purpose, checks, the profile actions and
// the metadata with the saved location. It only shows and asks; the page does the work.
class ProfileDetailsPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileDetailsPanel)

public:
    explicit ProfileDetailsPanel(QWidget* parent = nullptr);

    void show_profile(const ProfileDetailsView& view);
    // Nothing selected; `library_empty` when there is nothing to select either.
    void show_nothing(bool library_empty);
    // The Check page's profile (null for none) in the heading, until the next selection is shown.
    void show_check_profile(const ProfileLibraryEntry* entry);

    // Use, Edit, Copy and Test together, with the tool tip that says why they are off.
    void set_profile_actions(bool enabled, const QString& tool_tip);
    void set_browse_templates_enabled(bool enabled);

    // For the page's control locks.
    QList<QPushButton*> profile_actions() const;
    QPushButton* choose_file_button() const { return m_choose_file_button; }
    QPushButton* browse_templates_button() const { return m_browse_templates_button; }

signals:
    void use_requested();
    void edit_requested();
    void copy_requested();
    void test_requested();
    void choose_file_requested();
    void browse_templates_requested();
    void copy_location_requested();

private:
    QLabel* m_name = nullptr;
    QLabel* m_origin = nullptr;
    QLabel* m_purpose = nullptr;
    QLabel* m_checks = nullptr;
    QPushButton* m_use_button = nullptr;
    QPushButton* m_edit_button = nullptr;
    QPushButton* m_copy_button = nullptr;
    QPushButton* m_test_button = nullptr;
    QPushButton* m_choose_file_button = nullptr;
    QPushButton* m_browse_templates_button = nullptr;
    ExpandableDetails* m_metadata = nullptr;
    QLabel* m_metadata_text = nullptr;
    QLabel* m_location = nullptr;
    QPushButton* m_copy_location_button = nullptr;
};

} // namespace norvale

#pragma once

#include "profiles/starter_templates.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace norvale {

// One row of the profile chooser: a saved profile or a starter template.
struct CheckProfileChoice {
    QString category; // "profile" or "template"
    QString name;
    QString description;
    QString location; // the file path shown to the user
    QString rule_summary;
    QString path; // saved profiles; empty for templates
    std::optional<QString> template_id;
    std::optional<QString> error; // why the profile cannot be used

    bool usable() const { return !error.has_value(); }
};

// The comparison form of a profile path: home folder expanded, absolute, resolved without requiring
// existence; case-folded where the file system ignores case.
QString normalized_profile_path(const QString& path);

// The chooser's rows: the library paths, then the recent profiles and the profile field that are not yet
// listed, each loaded once (repeated spellings of one file skipped); then one row per starter template.
std::vector<CheckProfileChoice> profile_chooser_choices(const QStringList& library_paths,
                                                        const QStringList& recent_profiles,
                                                        const QString& profile_field,
                                                        const std::vector<StarterProfileTemplate>& templates);

// The searchable "Choose Profile" dialog: "My Profiles" and "Starter Templates" tables, the details of the
// selected row, and "Browse Profile File", "Cancel", "Use Profile".
class ProfileChooserDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileChooserDialog)

public:
    enum Tab { ProfilesTab = 0, TemplatesTab = 1 };

    ProfileChooserDialog(std::vector<CheckProfileChoice> choices, const QString& profile_field,
                         QWidget* parent = nullptr);

    // The current, visible row of the active tab.
    std::optional<CheckProfileChoice> selected_choice() const;
    // The choice the dialog was accepted with.
    const std::optional<CheckProfileChoice>& accepted_choice() const { return m_accepted; }
    // "Browse Profile File" closed the dialog.
    bool browse_requested() const { return m_browse_requested; }

    QLineEdit* search_field() const { return m_search; }
    QTabWidget* tabs() const { return m_tabs; }
    QTableWidget* table(Tab tab) const { return m_tables[tab]; }
    QLabel* empty_label(Tab tab) const { return m_empty_labels[tab]; }
    QPushButton* use_button() const { return m_use_button; }
    QPushButton* browse_button() const { return m_browse_button; }
    QLabel* details_name() const { return m_name; }
    QLabel* details_error() const { return m_error; }
    QLineEdit* location_field() const { return m_location; }

protected:
    // Rows are fitted to their text again whenever a table's width changes: wrapped descriptions need
    // the real column width, which is known only once the dialog is laid out.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build_tab(Tab tab);
    void fill_table(Tab tab);
    void apply_search();
    void ensure_visible_selection(Tab tab);
    void show_details();
    const CheckProfileChoice* choice_at(Tab tab, int row) const;
    void accept_current();

    std::array<std::vector<CheckProfileChoice>, 2> m_choices;
    std::array<QTableWidget*, 2> m_tables{};
    std::array<QLabel*, 2> m_empty_labels{};
    std::array<QStackedWidget*, 2> m_stacks{};
    std::optional<CheckProfileChoice> m_accepted;
    bool m_browse_requested = false;
    bool m_searched = false;

    QLineEdit* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_checks = nullptr;
    QLineEdit* m_location = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_browse_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QPushButton* m_use_button = nullptr;
};

} // namespace norvale

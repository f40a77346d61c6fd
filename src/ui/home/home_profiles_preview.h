#pragma once

#include "profiles/starter_templates.h"
#include "ui/profiles/profile_library.h"

#include <QFrame>

#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace norvale {

// The Home page's "Profiles" panel: the first saved profiles and starter templates, each in its own tab,
// with a one-line preview of the selected row.
class HomeProfilesPreview final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeProfilesPreview)

public:
    static constexpr int PREVIEW_ROWS = 5;

    explicit HomeProfilesPreview(QWidget* parent = nullptr);

    void set_library(const std::vector<ProfileLibraryEntry>& entries);
    void set_templates(const std::vector<StarterProfileTemplate>& templates);
    // Fills both tables from what was last given and picks the tab.
    void refresh();

    QTabWidget* tabs() const { return m_tabs; }
    QTableWidget* profiles_table() const { return m_profiles; }
    QTableWidget* templates_table() const { return m_templates; }
    QLabel* preview_line() const { return m_preview; }

signals:
    void open_profiles_requested();

private:
    void fill_profiles();
    void fill_templates();
    void show_preview();
    void fit_tabs();

    std::vector<ProfileLibraryEntry> m_entries;
    std::vector<StarterProfileTemplate> m_template_rows;
    bool m_had_profiles = false;

    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_profiles = nullptr;
    QLabel* m_profiles_empty = nullptr;
    QTableWidget* m_templates = nullptr;
    QLabel* m_templates_empty = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_manager_link = nullptr;
};

} // namespace norvale

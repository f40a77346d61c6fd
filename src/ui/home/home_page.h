#pragma once

#include "ui/home/home_workflow_cards.h"
#include "workflows/recent_history.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace norvale {

class HomeGettingStarted;
class HomeProfilesPreview;
class HomeRecentActivity;
class HomeRecentResults;
class HomeRecentSetups;
class PageContext;

// The landing dashboard: the six workflow cards, recent check setups and results, profile previews, the
// recent lists and the Getting Started guidance. It owns no data: everything comes from the recent
// history, the profile library and the outcomes of the checks run since start.
class HomePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomePage)

public:
    explicit HomePage(PageContext& context, QWidget* parent = nullptr);

    // The recent lists and the setups table, then the starter templates and profile library, then the
    // results table.
    void _refresh_recent_lists();
    void refresh_recent_results();
    // Getting Started closed, its tool tip by whether it was dismissed.
    void initialise_first_run();
    // Every width-dependent arrangement for the page width: cards, dashboard, results columns, setups dates.
    void fit_workflow_cards();
    void fit_to_width(int width);

    // Repeats a recent setup: resolves gone paths, fills the Check page and opens it.
    void restore_setup(const RecentCheckEntry& entry);

    HomeWorkflowCards* workflow_cards() const { return m_cards; }
    HomeRecentSetups* recent_setups() const { return m_setups; }
    HomeRecentResults* recent_results() const { return m_results; }
    HomeProfilesPreview* profiles_preview() const { return m_profiles; }
    HomeRecentActivity* recent_activity() const { return m_activity; }
    HomeGettingStarted* getting_started() const { return m_getting_started; }
    int dashboard_columns() const { return m_dashboard_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_ui();
    QWidget* build_welcome(QWidget* parent);
    void connect_window();
    void run_workflow(HomeWorkflow workflow);
    void fill_activity();
    void place_dashboard(int columns);
    void schedule_fit();
    bool narrow() const;

    PageContext& m_context;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content_layout = nullptr;
    QLabel* m_subheading = nullptr;
    HomeWorkflowCards* m_cards = nullptr;
    QGridLayout* m_dashboard = nullptr;
    HomeRecentSetups* m_setups = nullptr;
    HomeRecentResults* m_results = nullptr;
    HomeProfilesPreview* m_profiles = nullptr;
    HomeRecentActivity* m_activity = nullptr;
    HomeGettingStarted* m_getting_started = nullptr;

    int m_dashboard_columns = 0;
    std::optional<bool> m_setups_narrow;
    bool m_fit_pending = false;
    // Outcomes of the checks run since start, by folder identity.
    QHash<QString, QString> m_outcomes;
};

} // namespace norvale

#pragma once

#include "workflows/recent_history.h"

#include <QFrame>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace norvale {

class BackgroundOperations;

// The "Recent Check Setups" panel: one row per recent check with a "Restore" button that refills the Check
// page's inputs (the page does the restoring; this panel only asks).
class HomeRecentSetups final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeRecentSetups)

public:
    // Its table and "Restore" buttons are locked while background work runs.
    explicit HomeRecentSetups(BackgroundOperations& operations, QWidget* parent = nullptr);

    // Fills the table from the entries, newest first; `narrow` puts the times on two lines. The selection is
    // cleared.
    void fill(const std::vector<RecentCheckEntry>& entries, bool narrow);
    // Fills again for a new width class and selects the setup that was selected before.
    void refill_keeping_selection(bool narrow);

    const std::vector<RecentCheckEntry>& entries() const { return m_entries; }
    QTableWidget* table() const { return m_table; }
    QLabel* empty_label() const { return m_empty; }

signals:
    void restore_requested(const norvale::RecentCheckEntry& entry);
    void open_profiles_requested();

private:
    BackgroundOperations& m_operations;
    std::vector<RecentCheckEntry> m_entries;
    QTableWidget* m_table = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_profiles_link = nullptr;
};

} // namespace norvale

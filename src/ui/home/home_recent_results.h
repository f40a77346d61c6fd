#pragma once

#include "workflows/recent_history.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <vector>

class QLabel;
class QTableWidget;

namespace norvale {

class HomeResultDetailsDialog;

// The "Recent Check Results" panel: the latest retained Check outcomes, read-only. Activating a row shows
// its details in a dialog that lives with the window.
class HomeRecentResults final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeRecentResults)

public:
    // `dialog_parent` owns the details dialog once it exists.
    HomeRecentResults(QWidget* dialog_parent, QWidget* parent = nullptr);

    // Shows the retained outcomes among `entries`; `narrow` puts the times on two lines.
    void fill(const std::vector<RecentCheckEntry>& entries, bool narrow);
    // Narrow or wide columns for the Home page width. Returns true when the width class changed since the
    // previous fit (not on the first), so the caller fills the table again.
    bool fit_columns(int page_width);

    QTableWidget* table() const { return m_table; }
    QLabel* empty_label() const { return m_empty; }
    QLabel* scope_label() const { return m_scope; }
    const QStringList& row_details() const { return m_details; }
    HomeResultDetailsDialog* details_dialog() const;
    void open_details(int row);

private:
    QWidget* m_dialog_parent = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_scope = nullptr;
    QStringList m_details;
    QPointer<HomeResultDetailsDialog> m_dialog;
    std::optional<bool> m_narrow;
};

} // namespace norvale

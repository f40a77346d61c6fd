/*
 * Builds the Home panel of recent Check setups, one row per entry with folder and profile names,
 * the check time and a Restore button. fill keeps a copy of the entries in m_entries, which
 * refill_keeping_selection uses to rebuild the table for a new width class and select the same
 * folder and profile pair again. A Restore button only emits restore_requested with its own entry.
 * The table and each Restore button are registered with BackgroundOperations under the input lock
 * rule.
 */
#include "ui/home/home_recent_setups.h"

#include "ui/home/home_panel_header.h"
#include "ui/home/home_workflow_icons.h"
#include "ui/operations/background_operations.h"
#include "workflows/home_display_names.h"
#include "workflows/home_recent_checks.h"
#include "workflows/recent_check_time.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The table height counts at most three rows.
constexpr int VISIBLE_ROWS = 3;
// Upper bound in pixels on the table height.
constexpr int MAX_TABLE_HEIGHT = 150;

QString name_with_presence(const QString& path, bool exists) {
    // " (missing)" reflects whether the path existed when the table was filled; it is not updated
    // afterwards.
    return home_friendly_name(path) + (exists ? QString() : u" (missing)"_s);
}

} // namespace

// operations is held by reference, so it must outlive this panel.
HomeRecentSetups::HomeRecentSetups(BackgroundOperations& operations, QWidget* parent)
    : QFrame(parent)
    , m_operations(operations) {
    setObjectName(u"homeRecentSetups"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 8, 9, 8);
    layout->setSpacing(6);

    QHBoxLayout* header = home_panel_header(this, home_history_icon_pixmap(18), 20, u"Recent history"_s,
                                            u"Recent Check Setups"_s, u"homeRecentSetupsTitle"_s);
    m_profiles_link = home_link_button(u"homeOpenProfilesLink"_s, u"Open the Profiles manager."_s, this);
    header->addWidget(m_profiles_link);
    layout->addLayout(header);
    connect(m_profiles_link, &QPushButton::clicked, this, &HomeRecentSetups::open_profiles_requested);

    // Four columns; the last one holds the Restore button as a cell widget over an item with empty
    // text.
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(u"recentCheckSetupsTable"_s);
    m_table->setHorizontalHeaderLabels({u"Folder"_s, u"Profile"_s, u"Last check"_s, u"Restore setup"_s});
    QHeaderView* columns = m_table->horizontalHeader();
    // Folder and Profile share the spare width while time and button fit their contents, which is
    // why the horizontal scroll bar can stay off.
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
    columns->setSectionResizeMode(1, QHeaderView::Stretch);
    columns->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    columns->setFixedHeight(30);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setAlternatingRowColors(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setToolTip(
        u"Restoring a setup fills Folder and Profile only. Run Check again to assess current contents."_s);
    layout->addWidget(m_table);
    operations.register_control(m_table, LockRule::input());

    m_empty = new QLabel(this);
    m_empty->setObjectName(u"homeSetupsEmpty"_s);
    m_empty->setMinimumHeight(30);
    m_empty->setWordWrap(true);
    layout->addWidget(m_empty);
}

void HomeRecentSetups::fill(const std::vector<RecentCheckEntry>& entries, bool narrow) {
    // Copied first, because refill_keeping_selection later rebuilds from m_entries.
    m_entries = entries;
    m_table->clearSelection();
    m_table->setRowCount(0); // the old Restore buttons go with their rows
    if (entries.empty()) {
        // With no entries the table shrinks to 30 pixels, is hidden and the empty note is shown.
        m_table->setFixedHeight(30);
        m_table->setVisible(false);
        m_empty->setText(u"No recent check setups yet. Completed checks appear here."_s);
        m_empty->setVisible(true);
        return;
    }
    m_empty->setVisible(false);
    m_table->setVisible(true);
    // Narrow rows are taller so the two-line times fit.
    const int row_height = narrow ? 40 : 34;
    // Read once per fill; each new button takes this busy state directly.
    const bool busy = m_operations.is_busy();
    m_table->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const RecentCheckEntry& entry = entries.at(static_cast<std::size_t>(row));
        const RecentCheckTime time = recent_check_time(entry.checked_at, narrow);
        const QString details = recent_setup_details(entry, time.display, time.details);
        // Both paths are checked on disk for every row on each fill.
        const QStringList cells{name_with_presence(entry.package_path, QFileInfo::exists(entry.package_path)),
                                name_with_presence(entry.profile_path, QFileInfo::exists(entry.profile_path)),
                                time.display, QString()};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            item->setToolTip(details);
            item->setData(Qt::AccessibleDescriptionRole, details);
            m_table->setItem(row, column, item);
        }
        auto* restore = new QPushButton(u"Restore"_s);
        restore->setObjectName(u"recentSetupRestoreButton"_s);
        restore->setProperty("role", u"secondary"_s);
        restore->setMinimumHeight(28);
        restore->setToolTip(details);
        restore->setAccessibleName(u"Restore setup for "_s + home_friendly_name(entry.package_path));
        restore->setAccessibleDescription(
            u"Fill the Check Folder and Profile inputs only. Run Check again to assess current contents."_s);
        restore->setEnabled(!busy);
        m_operations.register_control(restore, LockRule::input());
        // The entry is captured by value, so the button emits its own copy even after m_entries is
        // replaced.
        connect(restore, &QPushButton::clicked, this, [this, entry] { emit restore_requested(entry); });
        // The table owns the button, and setRowCount(0) on the next fill removes it.
        m_table->setCellWidget(row, 3, restore);
        m_table->setRowHeight(row, row_height);
    }
    const int shown_rows = std::min(static_cast<int>(entries.size()), VISIBLE_ROWS);
    // Height is 42 plus row_height times at most three rows, capped at 150; three wide rows give
    // 42 + 102 = 144, while three narrow rows give 162, cut to 150.
    m_table->setFixedHeight(std::min(42 + row_height * shown_rows, MAX_TABLE_HEIGHT));
    // The selection is cleared again after the rows are rebuilt, so fill always ends with nothing
    // selected.
    m_table->clearSelection();
}

// The selection is remembered by its folder and profile paths, not by its row index.
void HomeRecentSetups::refill_keeping_selection(bool narrow) {
    std::optional<RecentCheckEntry> selected;
    const int row = m_table->currentRow();
    // A current row is kept only if something is actually selected and the row lies within
    // m_entries.
    if (m_table->selectionModel()->hasSelection() && row >= 0 && row < static_cast<int>(m_entries.size())) {
        selected = m_entries.at(static_cast<std::size_t>(row));
    }
    // A local copy is passed, so fill's argument is a different object from the m_entries it
    // overwrites.
    const std::vector<RecentCheckEntry> entries = m_entries;
    fill(entries, narrow);
    if (!selected) {
        return;
    }
    // The first entry with the same pair is selected; if none matches, nothing is selected.
    for (int index = 0; index < static_cast<int>(m_entries.size()); ++index) {
        const RecentCheckEntry& entry = m_entries.at(static_cast<std::size_t>(index));
        if (entry.package_path == selected->package_path && entry.profile_path == selected->profile_path) {
            m_table->selectRow(index);
            break;
        }
    }
}

} // namespace norvale

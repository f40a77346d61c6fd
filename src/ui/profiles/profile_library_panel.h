#pragma once

#include "ui/profiles/profile_library.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QVBoxLayout;

namespace norvale {

// The "My Profiles" tab: the folder access status, the empty state with its starting-point button and the
// saved profiles list with its search filter, beside the details widget the page places next to it.
class ProfileLibraryPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileLibraryPanel)

public:
    explicit ProfileLibraryPanel(QWidget* parent = nullptr);

    // The parent for the details widget: it must be made there, after this panel, so that the splitter
    // takes it in as it is made and the keyboard order runs from the list into it. Then place it.
    QWidget* details_parent() const;
    void place_details(QWidget* details);

    // Rebuilds the list from `scan`, filtered by the case-folded `query`, with the first visible entry
    // current; the list's selection signal stays quiet meanwhile.
    void fill(const ProfileLibraryScan& scan, const QString& query);
    // Hides the entries without the case-folded `query`; a hidden selection is dropped (selection_hidden).
    void apply_search(const QString& query);

    const QStringList& paths() const { return m_listing.paths; }
    const std::vector<ProfileLibraryEntry>& entries() const { return m_listing.entries; }
    // The selected entry's path (by row), or empty when nothing visible is selected.
    QString selected_path() const;
    // Selects (and shows) the entry whose file is `path`; false when it is not listed.
    bool select_path(const QString& path);
    int current_row() const;
    int row_count() const;

    // The splitter for the width class; `resize_sides` also shares out its length anew.
    void arrange(bool narrow, bool resize_sides, int viewport_height, int available_width);
    // Item heights follow the list's width and font; measured on the next turn of the event loop.
    void schedule_remeasure();

    QLabel* intro() const { return m_intro; }
    QPushButton* starting_point_button() const { return m_starting_point_button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void selection_changed();
    // The search hid the selected entry, which is no longer selected.
    void selection_hidden();
    void starting_point_requested();

private:
    // What the list shows, row by row.
    struct Listing {
        QStringList paths;
        std::vector<ProfileLibraryEntry> entries;
    };
    // The list width and font the item heights were measured for.
    struct Measure {
        int width = -1;
        QString font;
    };

    void show_scan_status(const QStringList& unreadable_folders);
    void remeasure_items();

    Listing m_listing;
    Measure m_measured;
    bool m_remeasure_pending = false;

    QVBoxLayout* m_layout = nullptr;
    QLabel* m_intro = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_empty_state = nullptr;
    QPushButton* m_starting_point_button = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_list_panel = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_no_match = nullptr;
    QWidget* m_details = nullptr;
};

} // namespace norvale

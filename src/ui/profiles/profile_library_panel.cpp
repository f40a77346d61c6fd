/*
 * Lists the saved profiles beside the details card in a splitter. The search can hide rows, and
 * row numbers map the selection back to the profile paths. `fill` rebuilds the items and the list
 * of entries in parallel from a scan. `apply_search` hides rows and reports when the selection
 * falls under the filter. `selected_path` and `select_path` translate between rows and paths.
 * Because items wrap over three lines, their heights are measured by hand: a resize of the
 * viewport schedules one deferred `remeasure_items` pass, which lays out each item's text with the
 * width and frame the style gives it.
 */
#include "ui/profiles/profile_library_panel.h"

#include "diagnostics/log.h"
#include "ui/profiles/profile_page_controls.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyleOption>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Where the list draws an item's text in a row `width` wide: the width its lines wrap at and the height
// around them (the sheet's padding and borders). A selected item has the narrower text and the taller
// frame of the two looks; every item gets those.
struct ItemTextRoom {
    int width = 0;
    int chrome = 0;
};

// The option mirrors what the list draws for an item: its font, an icon on the left and text that
// is vertically centred, both selected and unselected.
ItemTextRoom item_text_room(QListWidget* list, int width) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = list->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.rect = QRect(0, 0, width, list->fontMetrics().height() * 4);
    const QStyle* style = list->style();
    const int text_margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, list) + 1;
    const int line = std::max(list->fontMetrics().height(), list->iconSize().height());
    // The width starts at the full row and can only shrink, and the frame height starts at zero
    // and can only grow, so the result fits both states. Example: a 250-pixel text area with a
    // 2-pixel margin leaves 246. The room never drops below 40 pixels.
    ItemTextRoom room{width, 0};
    for (const bool selected : {false, true}) {
        option.state.setFlag(QStyle::State_Selected, selected);
        // A line wider than any row takes all the room the style leaves for text.
        option.text = QString(width, u'x');
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        room.width = std::min(room.width, text.width() - 2 * text_margin);
        // One short line: what the item adds around its text.
        option.text = u"x"_s;
        const QSize one_line = style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list);
        room.chrome = std::max(room.chrome, one_line.height() - line);
    }
    room.width = std::max(40, room.width);
    room.chrome = std::max(0, room.chrome);
    return room;
}

// The height of `text` laid out as an item view draws it: each line wrapped at `width`, at word
// boundaries where it can.
int wrapped_text_height(const QString& text, const QFont& font, int width) {
    QString lines = text;
    // The view shows the item text with line separators, so each line of name, preview and second
    // line starts a new layout line here as well.
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        // Each line is placed under the previous one and the heights are summed; rounding up keeps
        // the last line from being clipped.
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

} // namespace

ProfileLibraryPanel::ProfileLibraryPanel(QWidget* parent)
    : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    QVBoxLayout* layout = m_layout;
    layout->setContentsMargins(THEME.spacing_md, THEME.spacing_md, THEME.spacing_md, THEME.spacing_md);
    layout->setSpacing(THEME.spacing_sm);

    m_intro = make_label(u"Personal profiles can be used, edited, copied, or tested."_s, u"helperText"_s,
                         this, LabelOption::WordWrap);
    layout->addWidget(m_intro);
    m_status = make_label(QString(), u"profileLibraryStatus"_s, this, LabelOption::WordWrap);
    m_status->setVisible(false);
    layout->addWidget(m_status);

    m_empty_state = new QWidget(this);
    m_empty_state->setObjectName(u"profileEmptyState"_s);
    auto* empty_layout = new QVBoxLayout(m_empty_state);
    empty_layout->setContentsMargins(0, 0, 0, 0);
    empty_layout->addWidget(make_label(
        u"No saved profiles yet. Start with a blank profile, choose a Starter Template, or import a Profile."_s,
        u"profileEmptyStateText"_s, m_empty_state, LabelOption::WordWrap));
    m_starting_point_button =
        make_profile_button(u"Choose Starting Point"_s, u"profileChooseStartingPoint"_s, true, m_empty_state);
    empty_layout->addWidget(m_starting_point_button, 0, Qt::AlignLeft);
    // Hidden until `fill` finds no profiles at all.
    m_empty_state->setVisible(false);
    layout->addWidget(m_empty_state);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"profileLibrarySplitter"_s);
    m_splitter->setHandleWidth(6);
    m_splitter->setChildrenCollapsible(false);

    m_list_panel = new QWidget(m_splitter);
    auto* list_layout = new QVBoxLayout(m_list_panel);
    list_layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(m_list_panel);
    m_list->setObjectName(u"profileLibraryList"_s);
    m_list->setMinimumSize(190, 120);
    m_list->setWordWrap(true);
    m_list->setUniformItemSizes(false);
    m_list->setIconSize(QSize(18, 18));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(u"Saved profiles"_s);
    list_layout->addWidget(m_list, 1);
    m_no_match =
        make_label(u"No profiles match this search."_s, u"helperText"_s, m_list_panel, LabelOption::WordWrap);
    m_no_match->setAlignment(Qt::AlignCenter);
    m_no_match->setVisible(false);
    list_layout->addWidget(m_no_match);

    // Watches the viewport, not the list, because scroll bars change the viewport's width without
    // resizing the list.
    m_list->viewport()->installEventFilter(this);

    // Re-emitted as the panel's own signal; `fill` blocks it, and so does `apply_search` when it
    // clears the selection.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ProfileLibraryPanel::selection_changed);
    connect(m_starting_point_button, &QPushButton::clicked, this,
            &ProfileLibraryPanel::starting_point_requested);
}

// The details card is meant to be created with the splitter as its parent, then handed to
// `place_details`.
QWidget* ProfileLibraryPanel::details_parent() const {
    return m_splitter;
}

// Must be called before `arrange`, which uses `m_details`. The list goes in at index 0 and the
// details at index 1, and the stretch factors give them a 35 to 65 share.
void ProfileLibraryPanel::place_details(QWidget* details) {
    m_details = details;
    m_splitter->addWidget(m_list_panel);
    m_splitter->addWidget(details);
    m_splitter->setStretchFactor(0, 35);
    m_splitter->setStretchFactor(1, 65);
    m_layout->addWidget(m_splitter, 1);
}

void ProfileLibraryPanel::show_scan_status(const QStringList& unreadable_folders) {
    if (unreadable_folders.isEmpty()) {
        m_status->clear();
        m_status->setToolTip(QString());
        m_status->setVisible(false);
    } else {
        m_status->setText(u"Some saved-profile folders could not be checked. Check folder access before "
                          u"assuming the list is complete."_s);
        m_status->setToolTip(unreadable_folders.join(u'\n'));
        m_status->setVisible(true);
    }
}

void ProfileLibraryPanel::fill(const ProfileLibraryScan& scan, const QString& query) {
    show_scan_status(scan.unreadable_folders);
    {
        // Blocked while the list is cleared and rebuilt, so no selection change reaches the page
        // for the intermediate states, including the first visible row chosen below.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        m_listing.paths = scan.paths;
        // `m_listing.entries` and the list rows stay parallel, one row for each path; the row
        // number is the index into both.
        m_listing.entries = build_profile_library(m_listing.paths);
        if (m_listing.entries.empty()) {
            // A single placeholder row without item flags cannot be selected; because `entries` is
            // empty, `selected_path` and `apply_search` ignore it.
            auto* item = new QListWidgetItem(u"No saved profiles available yet."_s, m_list);
            item->setFlags(Qt::NoItemFlags);
            m_empty_state->setVisible(true);
            m_no_match->setVisible(false);
        } else {
            m_empty_state->setVisible(false);
            const QIcon icon = make_glyph_icon(u"profiles"_s, QColor(THEME.profile_cyan), 18);
            for (const ProfileLibraryEntry& entry : m_listing.entries) {
                auto* item = new QListWidgetItem(
                    icon, entry.name + u'\n' + entry.purpose_preview() + u'\n' + entry.secondary_line,
                    m_list);
                item->setToolTip(entry.tool_tip());
            }
            apply_search(query);
            for (int row = 0; row < m_list->count(); ++row) {
                if (!m_list->item(row)->isHidden()) {
                    m_list->setCurrentRow(row);
                    break;
                }
            }
        }
    }
    // Clearing the measured width and font makes the next `remeasure_items` measure again even if
    // neither has changed.
    m_measured = {}; // the items are new: measure them again
}

void ProfileLibraryPanel::apply_search(const QString& query) {
    const std::vector<ProfileLibraryEntry>& entries = m_listing.entries;
    if (entries.empty()) {
        m_no_match->setVisible(false);
        return;
    }
    bool any_visible = false;
    // The loop stops at whichever of the rows or the entries runs out first.
    for (int row = 0; row < m_list->count() && row < static_cast<int>(entries.size()); ++row) {
        const bool visible =
            query.isEmpty() || entries[static_cast<std::size_t>(row)].search_text().contains(query);
        m_list->item(row)->setHidden(!visible);
        any_visible = any_visible || visible;
    }
    m_no_match->setVisible(!any_visible);
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // A selection hidden by the filter is cleared without the blocked change signal;
    // `selection_hidden` is emitted instead, after the blocker ends.
    if (!selected.isEmpty() && selected.front()->isHidden()) {
        {
            const QSignalBlocker blocker(m_list);
            m_list->clearSelection();
            m_list->setCurrentRow(-1);
        }
        emit selection_hidden();
    }
}

QString ProfileLibraryPanel::selected_path() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    log_info(u"Edit Profile selection model obtained"_s, u"edit_profile_selection_model_obtained"_s,
             {{u"present"_s, true}});
    if (selected.isEmpty()) {
        return {};
    }
    const int row = m_list->row(selected.front());
    log_info(u"Edit Profile selected index obtained"_s, u"edit_profile_selected_index_obtained"_s,
             {{u"row"_s, row}});
    // Gives an empty string for no selection, a row outside the paths, or a hidden row.
    if (row < 0 || row >= m_listing.paths.size() || selected.front()->isHidden()) {
        return {};
    }
    log_info(
        u"Edit Profile model item lookup completed"_s, u"edit_profile_model_item_lookup_completed"_s,
        {{u"item_present"_s, true}, {u"value_type"_s, u"str"_s}, {u"source_kind"_s, u"library_mapping"_s}});
    return m_listing.paths.at(row);
}

bool ProfileLibraryPanel::select_path(const QString& path) {
    const QString key = profile_path_identity(path);
    for (int row = 0; row < m_listing.paths.size(); ++row) {
        // Compared by identity, so another spelling of a listed file still finds its row. The row
        // is unhidden even if the search filters it. The selection change here is not blocked. An
        // unlisted path returns false.
        if (profile_path_identity(m_listing.paths.at(row)) == key) {
            m_list->item(row)->setHidden(false);
            m_list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

int ProfileLibraryPanel::current_row() const {
    return m_list->currentRow();
}

int ProfileLibraryPanel::row_count() const {
    return m_list->count();
}

// Narrow layouts stack the list above the details and cap its height at 220. Wide layouts side by
// side restore minimum widths of 200 and 260.
void ProfileLibraryPanel::arrange(bool narrow, bool resize_sides, int viewport_height, int available_width) {
    m_splitter->setOrientation(narrow ? Qt::Vertical : Qt::Horizontal);
    if (narrow) {
        m_list_panel->setMaximumHeight(220);
        m_list_panel->setMinimumWidth(0);
        m_details->setMinimumWidth(0);
    } else {
        m_list_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_list_panel->setMinimumWidth(200);
        m_details->setMinimumWidth(260);
    }
    if (!resize_sides) {
        return;
    }
    // Example narrow: a 600-pixel viewport gives the list 180 (30 percent, held within 150 to 220)
    // and the details 420. Example wide: with 1000 available, the list gets 350 and the details
    // 650, and the list never takes less than 260.
    if (narrow) {
        const int list = std::clamp(static_cast<int>(viewport_height * 0.3), 150, 220);
        m_splitter->setSizes({list, std::max(160, viewport_height - list)});
    } else {
        const int basis = std::max(available_width, m_splitter->width());
        const int list = std::max(260, basis * 35 / 100);
        m_splitter->setSizes({list, std::max(160, basis - list)});
    }
}

// Several resizes in one turn of the event loop lead to a single measuring pass, run once the
// layout has settled.
void ProfileLibraryPanel::schedule_remeasure() {
    if (m_remeasure_pending) {
        return;
    }
    m_remeasure_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_remeasure_pending = false;
        remeasure_items();
    });
}

void ProfileLibraryPanel::remeasure_items() {
    const int width = m_list->viewport()->width();
    const QString font = m_list->font().toString();
    // Nothing is measured when there are no entries or no width, or when the width and font match
    // the last pass.
    if (m_listing.entries.empty() || width <= 0 || (width == m_measured.width && font == m_measured.font)) {
        return;
    }
    m_measured = {width, font};
    const ItemTextRoom room = item_text_room(m_list, width);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const int text_height = wrapped_text_height(item->text(), m_list->font(), room.width);
        // An item is at least as tall as its icon. The width is kept 2 pixels under the viewport
        // so the list has no reason to scroll sideways.
        const int height = std::max(text_height, m_list->iconSize().height()) + room.chrome;
        item->setSizeHint(QSize(width - 2, height));
    }
}

bool ProfileLibraryPanel::eventFilter(QObject* watched, QEvent* event) {
    // A scroll bar coming or going changes the room for the text as much as a resize of the page does.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        schedule_remeasure();
    }
    // The event is passed on, never consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace norvale

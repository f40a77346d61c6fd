/*
 * Builds and runs the profile picker. profile_chooser_choices() collects saved profile files
 * (library, recent and the profile field, once per normalized path) and starter templates. It
 * loads each file, and files that fail to load become rows with an error instead of being dropped.
 * The dialog splits those rows into two tabs, each a stacked table and empty-message label whose
 * rows match its choice vector index for index. Search hides rows, and each tab keeps a visible
 * selection that drives the details pane and the "Use Profile" button. Accepting through the
 * button or by activating a row stores a copy of the choice. "Browse Profile File" sets a flag and
 * rejects.
 */
#include "ui/profiles/profile_chooser_dialog.h"

#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "support/path_resolution.h"
#include "support/text.h"
#include "ui/profiles/profile_library.h"
#include "ui/theme/theme.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Accessible description shared by both tables.
const QString TABLE_DESCRIPTION =
    u"Choose a profile by its friendly name and wrapped description. Full location is "
    u"available in the details below."_s;

// An absent, empty or whitespace-only description becomes the shared placeholder text.
QString or_no_description(const std::optional<QString>& description) {
    const QString text = description.value_or(QString());
    return text.trimmed().isEmpty() ? NO_DESCRIPTION_PROVIDED : text;
}

} // namespace

// The input is trimmed and "~" is expanded before the identity is computed, so " ~/a.json" and the
// absolute spelling of that file compare equal.
QString normalized_profile_path(const QString& path) {
    return profile_path_identity(expand_home(path.trimmed()));
}

std::vector<CheckProfileChoice>
profile_chooser_choices(const QStringList& library_paths, const QStringList& recent_profiles,
                        const QString& profile_field, const std::vector<StarterProfileTemplate>& templates) {
    // Candidate order is library paths, then new recent entries, then the trimmed profile field.
    // These contains() checks only catch identical strings; different spellings of one file are
    // caught by the normalized-path set below.
    QStringList candidates = library_paths;
    for (const QString& recent : recent_profiles) {
        if (!candidates.contains(recent)) {
            candidates << recent;
        }
    }
    const QString field = profile_field.trimmed();
    if (!field.isEmpty() && !candidates.contains(field)) {
        candidates << field;
    }

    std::vector<CheckProfileChoice> choices;
    std::set<QString> seen;
    for (const QString& candidate : candidates) {
        // Blank candidates are skipped. When two spellings normalize alike, the first one listed
        // wins, and its spelling (not the normalized form) becomes location and path.
        if (candidate.trimmed().isEmpty() || !seen.insert(normalized_profile_path(candidate)).second) {
            continue;
        }
        CheckProfileChoice choice;
        choice.category = u"profile"_s;
        choice.location = candidate;
        choice.path = candidate;
        // A load failure keeps the row but gives it an error, which makes usable() false, so it is
        // shown but cannot be accepted.
        try {
            const PackageProfile profile = load_profile(candidate);
            choice.name = profile.name;
            choice.description = or_no_description(profile.description);
            choice.rule_summary = profile_rules_summary(profile.rules);
        } catch (const Error& error) {
            // The name falls back to the file name without its last suffix; for example
            // "/p/audit.v2.json" gives "audit.v2".
            const QString stem = QFileInfo(candidate).completeBaseName();
            choice.name = stem.isEmpty() ? u"Unavailable profile"_s : stem;
            choice.description = u"Profile file could not be loaded."_s;
            choice.rule_summary = u"Unavailable"_s;
            choice.error = u"Could not load profile: "_s + error.message();
        }
        choices.push_back(std::move(choice));
    }
    // Templates are neither deduplicated nor loaded from disk; their rules come from the template
    // itself. Their path stays empty, and their location is the template's profile path.
    for (const StarterProfileTemplate& item : templates) {
        CheckProfileChoice choice;
        choice.category = u"template"_s;
        choice.name = item.name;
        choice.description =
            item.description.trimmed().isEmpty() ? NO_DESCRIPTION_PROVIDED : item.description;
        choice.location = item.profile_path;
        choice.rule_summary = profile_rules_summary(item.profile.rules);
        choice.template_id = item.template_id;
        choices.push_back(std::move(choice));
    }
    return choices;
}

// Choices are moved into the two tabs by category. Any category other than "template" lands in "My
// Profiles", and order within each tab is kept.
ProfileChooserDialog::ProfileChooserDialog(std::vector<CheckProfileChoice> choices,
                                           const QString& profile_field, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"profileChooserDialog"_s);
    setWindowTitle(u"Choose Profile"_s);
    setModal(true);
    setStyleSheet(profile_dialog_stylesheet());
    for (CheckProfileChoice& choice : choices) {
        m_choices[choice.category == u"template"_s ? TemplatesTab : ProfilesTab].push_back(std::move(choice));
    }

    // The 680×440 default is shrunk to the screen's available area, and the 480×320 minimum is
    // shrunk to that size, so the minimum never exceeds the starting size on a small screen.
    QSize size(680, 440);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableSize());
    }
    setMinimumSize(QSize(480, 320).boundedTo(size));
    resize(size);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"profileChooserSearch"_s);
    m_search->setPlaceholderText(u"Search profile names or descriptions"_s);
    m_search->setAccessibleName(u"Search profile names or descriptions"_s);
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"profileChooserTabs"_s);
    m_tabs->addTab(build_tab(ProfilesTab), u"My Profiles"_s);
    m_tabs->addTab(build_tab(TemplatesTab), u"Starter Templates"_s);
    layout->addWidget(m_tabs, 3);

    auto* details_scroll = new QScrollArea(this);
    details_scroll->setObjectName(u"profileChooserDetails"_s);
    details_scroll->setWidgetResizable(true);
    details_scroll->setFrameShape(QFrame::NoFrame);
    auto* details = new QWidget(details_scroll);
    auto* details_layout = new QVBoxLayout(details);
    details_layout->setContentsMargins(0, 0, 0, 0);
    details_layout->setSpacing(4);
    m_name = new QLabel(details);
    m_name->setObjectName(u"profileChooserName"_s);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setWordWrap(true);
    m_description = new QLabel(details);
    m_description->setWordWrap(true);
    m_checks = new QLabel(details);
    m_checks->setWordWrap(true);
    auto* location_label = new QLabel(u"Saved location"_s, details);
    m_location = new QLineEdit(details);
    m_location->setObjectName(u"profileChooserLocation"_s);
    m_location->setReadOnly(true);
    m_location->setAccessibleName(u"Selected profile saved location"_s);
    m_location->setToolTip(u"Select or copy the full saved location."_s);
    location_label->setBuddy(m_location);
    m_error = new QLabel(details);
    m_error->setObjectName(u"profileChooserError"_s);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(u"color: %1;"_s.arg(THEME.failure_red));
    for (QWidget* widget : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_description),
                            static_cast<QWidget*>(m_checks), static_cast<QWidget*>(location_label),
                            static_cast<QWidget*>(m_location), static_cast<QWidget*>(m_error)}) {
        details_layout->addWidget(widget);
    }
    details_layout->addStretch(1);
    details_scroll->setWidget(details);
    layout->addWidget(details_scroll, 2);

    auto* buttons = new QHBoxLayout();
    m_browse_button = new QPushButton(u"Browse Profile File"_s, this);
    m_browse_button->setObjectName(u"profileChooserBrowse"_s);
    m_browse_button->setProperty("role", u"secondary"_s);
    m_browse_button->setAutoDefault(false);
    m_cancel_button = new QPushButton(u"Cancel"_s, this);
    m_cancel_button->setProperty("role", u"secondary"_s);
    m_cancel_button->setAutoDefault(false);
    m_use_button = new QPushButton(u"Use Profile"_s, this);
    m_use_button->setObjectName(u"profileChooserUse"_s);
    m_use_button->setProperty("role", u"primary"_s);
    m_use_button->setDefault(true);
    buttons->addWidget(m_browse_button);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel_button);
    buttons->addWidget(m_use_button);
    layout->addLayout(buttons);

    // Keyboard focus runs search field, profiles table, location field, then the three buttons.
    setTabOrder(m_search, m_tables[ProfilesTab]);
    setTabOrder(m_tables[ProfilesTab], m_location);
    setTabOrder(m_location, m_browse_button);
    setTabOrder(m_browse_button, m_cancel_button);
    setTabOrder(m_cancel_button, m_use_button);

    connect(m_search, &QLineEdit::textChanged, this, [this] { apply_search(); });
    // ensure_visible_selection() blocks the table's signals, and switching tabs emits no selection
    // change, so the details are refreshed explicitly here.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        ensure_visible_selection(static_cast<Tab>(m_tabs->currentIndex()));
        show_details();
    });
    connect(m_use_button, &QPushButton::clicked, this, [this] { accept_current(); });
    connect(m_cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    // The flag is set before reject(), so the caller can use browse_requested() to tell this apart
    // from Cancel.
    connect(m_browse_button, &QPushButton::clicked, this, [this] {
        m_browse_requested = true;
        reject();
    });

    // Both tables must be filled before initial rows can be selected.
    fill_table(ProfilesTab);
    fill_table(TemplatesTab);

    // The initial rows: the profile field's file, else the first usable row.
    const QString field_key =
        profile_field.trimmed().isEmpty() ? QString() : normalized_profile_path(profile_field);
    // Only the profiles tab is searched for the profile field's file. The "initial < 0" test in
    // the second loop's condition stops it at the first usable row and skips it entirely when the
    // field matched. The field's own row is chosen even if it failed to load.
    for (const Tab tab : {ProfilesTab, TemplatesTab}) {
        int initial = -1;
        const auto& rows = m_choices[tab];
        for (int row = 0; tab == ProfilesTab && !field_key.isEmpty() && row < static_cast<int>(rows.size());
             ++row) {
            if (normalized_profile_path(rows[static_cast<std::size_t>(row)].path) == field_key) {
                initial = row;
                break;
            }
        }
        for (int row = 0; initial < 0 && row < static_cast<int>(rows.size()); ++row) {
            if (rows[static_cast<std::size_t>(row)].usable()) {
                initial = row;
            }
        }
        // Signals stay blocked so selecting rows does not refresh the details before
        // apply_search() runs.
        const QSignalBlocker blocker(m_tables[tab]);
        if (initial >= 0) {
            m_tables[tab]->selectRow(initial);
        } else {
            // With no usable row, the current cell is cleared as well as the selection, so nothing
            // is marked as current.
            m_tables[tab]->clearSelection();
            m_tables[tab]->setCurrentCell(-1, -1);
        }
    }
    // An empty query shows every row, picks each tab's stack page, and refreshes the details once.
    apply_search();
    m_search->setFocus();
}

// Page 0 of the stack is the table and page 1 is the empty-message label. apply_search() switches
// between them by those indexes.
QWidget* ProfileChooserDialog::build_tab(Tab tab) {
    auto* stack = new QStackedWidget(this);
    m_stacks[tab] = stack;
    auto* table = new QTableWidget(0, 2, stack);
    table->setObjectName(tab == ProfilesTab ? u"profileChooserProfilesTable"_s
                                            : u"profileChooserTemplatesTable"_s);
    table->setHorizontalHeaderLabels({u"Name"_s, u"Description"_s});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);
    table->setWordWrap(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setColumnWidth(0, 190);
    table->setAccessibleDescription(TABLE_DESCRIPTION);
    m_tables[tab] = table;
    auto* empty = new QLabel(stack);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    m_empty_labels[tab] = empty;
    stack->addWidget(table);
    stack->addWidget(empty);
    table->viewport()->installEventFilter(this);

    // Changing a column's width re-wraps the descriptions, so row heights are fitted again.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
            [table] { table->resizeRowsToContents(); });
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] { show_details(); });
    // Activating a row accepts the dialog immediately, but only for a usable row; rows that failed
    // to load ignore activation.
    connect(table, &QTableWidget::cellActivated, this, [this, tab](int row) {
        const CheckProfileChoice* choice = choice_at(tab, row);
        if (choice != nullptr && choice->usable()) {
            m_accepted = *choice;
            accept();
        }
    });
    return stack;
}

// Resize events on either table's viewport are watched, and the event is always passed on to
// QDialog rather than consumed.
bool ProfileChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        for (QTableWidget* table : m_tables) {
            if (table != nullptr && watched == table->viewport()) {
                // After the header has given the stretched column its new width.
                QTimer::singleShot(0, table, [table] { table->resizeRowsToContents(); });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rows are written in m_choices order with no sorting, which keeps choice_at(tab, row) pointing at
// the right choice. Signals are blocked while the table is rebuilt.
void ProfileChooserDialog::fill_table(Tab tab) {
    QTableWidget* table = m_tables[tab];
    const QSignalBlocker blocker(table);
    const auto& rows = m_choices[tab];
    table->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const CheckProfileChoice& choice = rows[static_cast<std::size_t>(row)];
        auto* name = new QTableWidgetItem(choice.name);
        // For a row that failed to load, both cells' tooltips show the error, and the description
        // cell reads "Profile unavailable".
        name->setToolTip(choice.error.value_or(choice.location));
        auto* description =
            new QTableWidgetItem(choice.error ? u"Profile unavailable"_s : choice.description);
        description->setToolTip(choice.error.value_or(choice.description));
        table->setItem(row, 0, name);
        table->setItem(row, 1, description);
    }
    // Default empty-tab text; apply_search() may replace it later.
    m_empty_labels[tab]->setText(tab == ProfilesTab ? u"No saved profiles are available."_s
                                                    : u"No starter templates are available."_s);
    table->resizeRowsToContents();
}

// Returns nullptr for any row outside the tab's choices, including -1.
const CheckProfileChoice* ProfileChooserDialog::choice_at(Tab tab, int row) const {
    if (row < 0 || row >= static_cast<int>(m_choices[tab].size())) {
        return nullptr;
    }
    return &m_choices[tab][static_cast<std::size_t>(row)];
}

// Case-folded substring search over name and description joined by a space. For example, the query
// " Audit " folds to "audit" and matches a row named "Audit Pack". m_searched turns true on the
// first non-empty query and stays true.
void ProfileChooserDialog::apply_search() {
    const QString query = fold_case(m_search->text().trimmed());
    m_searched = m_searched || !query.isEmpty();
    for (const Tab tab : {ProfilesTab, TemplatesTab}) {
        QTableWidget* table = m_tables[tab];
        bool any_visible = false;
        for (int row = 0; row < table->rowCount(); ++row) {
            const CheckProfileChoice* choice = choice_at(tab, row);
            const bool visible =
                query.isEmpty() || fold_case(choice->name + u' ' + choice->description).contains(query);
            table->setRowHidden(row, !visible);
            any_visible = any_visible || visible;
        }
        // With an empty query, a tab can only be empty when it has no rows. Its text then stays at
        // fill_table()'s default until a search has happened, and after that it reads the category
        // message.
        if (!any_visible) {
            if (!query.isEmpty()) {
                m_empty_labels[tab]->setText(u"No profiles match this search."_s);
            } else if (table->rowCount() > 0 || m_searched) {
                m_empty_labels[tab]->setText(u"No profiles are available in this category."_s);
            }
        }
        m_stacks[tab]->setCurrentIndex(any_visible ? 0 : 1);
        // Hiding rows can hide the selected row, so each tab is given a visible selection again.
        ensure_visible_selection(tab);
    }
    show_details();
}

// Keeps the current selection if its row is still visible. Otherwise it selects the first visible
// row, or nothing when all rows are hidden. Signals are blocked, so callers must refresh the
// details themselves.
void ProfileChooserDialog::ensure_visible_selection(Tab tab) {
    QTableWidget* table = m_tables[tab];
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    const int current = ranges.isEmpty() ? -1 : ranges.front().topRow();
    if (current >= 0 && !table->isRowHidden(current)) {
        return;
    }
    const QSignalBlocker blocker(table);
    table->clearSelection();
    table->setCurrentCell(-1, -1);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row)) {
            table->selectRow(row);
            break;
        }
    }
}

// Reads the active tab from the tab widget's index. A selected row that the search has hidden
// counts as no selection. Returns a copy of the choice.
std::optional<CheckProfileChoice> ProfileChooserDialog::selected_choice() const {
    const Tab tab = static_cast<Tab>(m_tabs->currentIndex());
    const QList<QTableWidgetSelectionRange> ranges = m_tables[tab]->selectedRanges();
    if (ranges.isEmpty() || m_tables[tab]->isRowHidden(ranges.front().topRow())) {
        return std::nullopt;
    }
    const CheckProfileChoice* choice = choice_at(tab, ranges.front().topRow());
    return choice ? std::optional<CheckProfileChoice>(*choice) : std::nullopt;
}

void ProfileChooserDialog::show_details() {
    const std::optional<CheckProfileChoice> choice = selected_choice();
    if (!choice) {
        m_name->setText(u"Select a profile"_s);
        m_description->setText(u"Choose a profile to view its details."_s);
        m_checks->setText(u"Configured checks: unavailable"_s);
        m_location->clear();
        m_error->clear();
        m_error->setVisible(false);
        // With nothing selected, "Use Profile" is disabled.
        m_use_button->setEnabled(false);
        return;
    }
    m_name->setText(choice->name);
    m_description->setText(choice->description);
    m_checks->setText(u"Enabled requirements:\n"_s + choice->rule_summary);
    m_location->setText(choice->location);
    // Scrolls the read-only field back to its start, so the beginning of a long path shows.
    m_location->setCursorPosition(0);
    m_error->setText(choice->error.value_or(QString()));
    m_error->setVisible(choice->error.has_value());
    // Rows that failed to load show their error and keep "Use Profile" disabled.
    m_use_button->setEnabled(choice->usable());
}

void ProfileChooserDialog::accept_current() {
    const std::optional<CheckProfileChoice> choice = selected_choice();
    // Repeats the usability check, so a disabled or unusable selection can never be accepted
    // through this path.
    if (!choice || !choice->usable()) {
        return;
    }
    m_accepted = choice;
    accept();
}

} // namespace norvale

/*
 * Shows the first PREVIEW_ROWS saved profiles and starter templates in two tabbed tables, with a
 * one-line preview of the selected row. set_library and set_templates store the given vectors and
 * call refresh. refresh refills both tables, picks the tab, updates the preview line and caps the
 * tab widget's height to the current page. Selection changes and tab switches rebuild the preview
 * by indexing the stored vectors with the selected row. Because of this, the table rows must stay
 * in the same order as those vectors.
 */
#include "ui/home/home_profiles_preview.h"

#include "profiles/profile_labels.h"
#include "support/text.h"
#include "ui/home/home_panel_header.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"
#include "workflows/home_display_names.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The same height is used as the default row size, in set_row and in the table height sum, so the
// fixed table heights match the rows exactly.
constexpr int ROW_HEIGHT = 32;
inline const QString NO_PROFILES_TEXT =
    u"No saved Profiles yet. Review Starter Templates or open the Profiles Manager."_s;
inline const QString NO_TEMPLATES_TEXT = u"No Starter Templates are available."_s;
// Empty names, descriptions, paths and IDs are shown as an em dash rather than a blank cell.
inline const QString DASH = u"\u2014"_s;

QString or_dash(const QString& text) {
    return text.isEmpty() ? DASH : text;
}

// The summary closed with one full stop; rule labels often end with their own.
QString sentence(const QString& summary) {
    // For example, "Size checked." stays as it is, while "Size checked" becomes "Size checked.".
    return summary.endsWith(u'.') ? summary : summary + u'.';
}

QTableWidget* make_preview_table(const QString& object_name, QWidget* parent) {
    auto* table = new QTableWidget(0, 2, parent);
    table->setObjectName(object_name);
    table->setHorizontalHeaderLabels({u"Name"_s, u"Description"_s});
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(110);
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 230);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    // These bounds, 62 and 202, match the clamp in finish_table.
    table->setMinimumHeight(62);
    table->setMaximumHeight(202);
    return table;
}

// The table and empty label are returned through pointer references, so the caller's members are
// set as the page is built.
QWidget* make_tab_page(QTableWidget*& table, QLabel*& empty, const QString& table_name,
                       const QString& empty_name, const QString& empty_text, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    table = make_preview_table(table_name, page);
    layout->addWidget(table);
    empty = new QLabel(empty_text, page);
    empty->setObjectName(empty_name);
    empty->setWordWrap(true);
    layout->addWidget(empty);
    return page;
}

void set_row(QTableWidget* table, int row, const QString& name, const QString& description,
             const QString& details) {
    // Both cells carry the same details text as their tool tip and accessible description.
    const QStringList cells{or_dash(name), or_dash(description)};
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        item->setToolTip(details);
        item->setData(Qt::AccessibleDescriptionRole, details);
        table->setItem(row, column, item);
    }
    table->setRowHeight(row, ROW_HEIGHT);
}

void finish_table(QTableWidget* table, QLabel* empty, int rows) {
    // Exactly one of the table and the empty-state label is visible: the table when there is at
    // least one row, the label when there are none.
    table->setVisible(rows > 0);
    empty->setVisible(rows == 0);
    if (rows > 0) {
        // For example, 5 rows with a 30-pixel header and a 1-pixel frame give 30 + 160 + 2 + 4 =
        // 196, which falls inside 62 to 202. Selecting row 0 fires itemSelectionChanged, which
        // refreshes the preview line.
        table->setFixedHeight(std::clamp(home_table_height(table, rows, ROW_HEIGHT), 62, 202));
        table->selectRow(0);
    }
}

} // namespace

HomeProfilesPreview::HomeProfilesPreview(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"homeProfilesPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 8, 9, 8);
    layout->setSpacing(6);

    QHBoxLayout* header =
        home_panel_header(this, make_glyph_pixmap(u"profiles"_s, QColor(THEME.profiles_glyph), 18), 18,
                          u"Profiles"_s, u"Profiles"_s, u"homeProfilesTitle"_s);
    m_manager_link =
        home_link_button(u"homeProfilesManagerLink"_s, u"Open the full Profiles manager."_s, this);
    header->addWidget(m_manager_link);
    layout->addLayout(header);
    // The button's clicked signal is forwarded directly as open_profiles_requested.
    connect(m_manager_link, &QPushButton::clicked, this, &HomeProfilesPreview::open_profiles_requested);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"homeProfilesTabs"_s);
    m_tabs->setAccessibleName(u"Home profile previews"_s);
    m_tabs->addTab(make_tab_page(m_profiles, m_profiles_empty, u"homeMyProfilesTable"_s,
                                 u"homeMyProfilesEmpty"_s, NO_PROFILES_TEXT, m_tabs),
                   u"My Profiles"_s);
    m_tabs->addTab(make_tab_page(m_templates, m_templates_empty, u"homeStarterTemplatesTable"_s,
                                 u"homeStarterTemplatesEmpty"_s, NO_TEMPLATES_TEXT, m_tabs),
                   u"Starter Templates"_s);
    layout->addWidget(m_tabs);

    m_preview = new QLabel(u"Select a profile or template to preview its description."_s, this);
    m_preview->setObjectName(u"homeProfilePreviewDetail"_s);
    m_preview->setWordWrap(true);
    layout->addWidget(m_preview);
    layout->addStretch(1);

    // Switching tabs changes which table the preview reads and which page sets the height cap, so
    // both are redone.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        show_preview();
        fit_tabs();
    });
    for (QTableWidget* table : {m_profiles, m_templates}) {
        connect(table, &QTableWidget::itemSelectionChanged, this, &HomeProfilesPreview::show_preview);
    }
    // The first refresh runs with empty vectors, so both tabs start with their empty-state labels
    // showing.
    refresh();
}

void HomeProfilesPreview::set_library(const std::vector<ProfileLibraryEntry>& entries) {
    // The copy is kept because show_preview and later refreshes read it by row index.
    m_entries = entries;
    refresh();
}

void HomeProfilesPreview::set_templates(const std::vector<StarterProfileTemplate>& templates) {
    m_template_rows = templates;
    refresh();
}

void HomeProfilesPreview::refresh() {
    fill_profiles();
    fill_templates();
    const bool has_profiles = m_profiles->rowCount() > 0;
    const bool has_templates = m_templates->rowCount() > 0;
    // Without profiles, the My Profiles tab is left for Starter Templates when templates exist.
    // When profiles appear for the first time since the last refresh, the view returns to My
    // Profiles. In every other case the user's tab is kept.
    if (!has_profiles && m_tabs->currentIndex() == 0 && has_templates) {
        m_tabs->setCurrentIndex(1);
    } else if (has_profiles && !m_had_profiles) {
        m_tabs->setCurrentIndex(0);
    }
    // The flag is remembered so the next refresh can tell when profiles have just appeared.
    m_had_profiles = has_profiles;
    show_preview();
    fit_tabs();
}

void HomeProfilesPreview::fill_profiles() {
    // Names shared anywhere in the library are told apart by their folder.
    QHash<QString, int> name_counts;
    for (const ProfileLibraryEntry& entry : m_entries) {
        ++name_counts[fold_case(entry.name)];
    }
    // For example, 8 library entries show as 5 rows, since PREVIEW_ROWS is 5.
    const int rows = std::min(static_cast<int>(m_entries.size()), PREVIEW_ROWS);
    m_profiles->clearContents();
    m_profiles->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const ProfileLibraryEntry& entry = m_entries.at(static_cast<std::size_t>(row));
        QString name = entry.name;
        if (name_counts.value(fold_case(entry.name)) > 1) {
            name += u" ("_s + home_parent_folder_name(entry.path) + u')';
        }
        // The details use the entry's own name, without the folder suffix added for display.
        const QString details = u"Name: %1\nDescription: %2\nProfile file: %3"_s.arg(
            or_dash(entry.name), or_dash(entry.description), or_dash(entry.path));
        set_row(m_profiles, row, name, entry.description, details);
    }
    finish_table(m_profiles, m_profiles_empty, rows);
}

void HomeProfilesPreview::fill_templates() {
    const int rows = std::min(static_cast<int>(m_template_rows.size()), PREVIEW_ROWS);
    m_templates->clearContents();
    m_templates->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const StarterProfileTemplate& item = m_template_rows.at(static_cast<std::size_t>(row));
        const QString details = u"Name: %1\nDescription: %2\nStarter template ID: %3"_s.arg(
            or_dash(item.name), or_dash(item.description), or_dash(item.template_id));
        set_row(m_templates, row, item.name, item.description, details);
    }
    finish_table(m_templates, m_templates_empty, rows);
}

void HomeProfilesPreview::show_preview() {
    const bool profiles_tab = m_tabs->currentIndex() == 0;
    QTableWidget* table = profiles_tab ? m_profiles : m_templates;
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    // The row of the first selected item is used. With no selection, row is -1 and the empty-state
    // text is shown instead.
    const int row = selected.isEmpty() ? -1 : selected.first()->row();
    if (row < 0) {
        m_preview->setText(profiles_tab ? NO_PROFILES_TEXT : NO_TEMPLATES_TEXT);
        return;
    }
    // The row is checked against the stored vector before indexing. If the check fails, the
    // preview text is left unchanged.
    if (profiles_tab && row < static_cast<int>(m_entries.size())) {
        const ProfileLibraryEntry& entry = m_entries.at(static_cast<std::size_t>(row));
        // The rules summary is appended only for entries reporting loaded().
        const QString extra = entry.loaded() ? u" Rules: "_s + sentence(entry.rules_summary) : QString();
        m_preview->setText(entry.name + u": "_s + entry.description + extra);
    } else if (!profiles_tab && row < static_cast<int>(m_template_rows.size())) {
        const StarterProfileTemplate& item = m_template_rows.at(static_cast<std::size_t>(row));
        // The template summary is built from the template's own profile rules.
        m_preview->setText(item.name + u": "_s + item.description + u" Checks: "_s +
                           sentence(profile_rules_summary(item.profile.rules)));
    }
}

void HomeProfilesPreview::fit_tabs() {
    QWidget* page = m_tabs->currentWidget();
    if (page == nullptr) {
        return;
    }
    const QMargins margins = page->contentsMargins();
    // The cap adds the tab bar's preferred height, the current page's preferred height and the
    // page's top and bottom margins, plus 8. This stops the tab widget growing past what the
    // visible page needs.
    const int height = m_tabs->tabBar()->sizeHint().height() + page->sizeHint().height() + margins.top() +
                       margins.bottom() + 8;
    m_tabs->setMaximumHeight(height);
}

} // namespace norvale

#include "ui/profiles/profiles_page.h"

#include "diagnostics/customer_storage.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "profiles/profile_sharing.h"
#include "support/fs_path.h"
#include "support/sha256.h"
#include "support/text.h"
#include "ui/help/action_dialog.h"
#include "ui/help/context_help_panel.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/editor/guided_profile_dialog.h"
#include "ui/profiles/editor/profile_editor_dialog.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/shell/ui_error_code.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/style_property.h"
#include "ui/theme/theme.h"
#include "ui/widgets/breakpoints.h"
#include "ui/widgets/expandable_details.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/page_heading.h"
#include "ui/widgets/workflow_scroll.h"
#include "ui/widgets/wrapping_layout.h"
#include "workflows/recent_history_store.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString NO_SELECTION_NAME = u"No profile selected"_s;
const QString NO_SELECTION_PURPOSE = u"Select a profile to view its purpose."_s;
const QString PROFILE_MISSING = u"The selected profile is no longer available."_s;
const QString FILE_UNREADABLE = u"This profile file could not be read."_s;
const QString TEMPLATE_GONE = u"Starter template is not available."_s;

QPushButton* make_button(const QString& text, const QString& object_name, bool primary, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setProperty("role", primary ? u"primary"_s : u"secondary"_s);
    if (primary) {
        button->setProperty("accent", u"cyan"_s);
    }
    button->setMinimumHeight(THEME.button_height);
    return button;
}

QFrame* make_card(const QString& object_name, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(object_name);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

bool is_existing_file(const QString& path) {
    std::error_code ec;
    return !path.isEmpty() && std::filesystem::is_regular_file(to_fs_path(path), ec) && !ec;
}

QString mode_text(int mode) {
    static const QString names[] = {u"edit"_s, u"copy"_s, u"guided_creation"_s, u"guided_customize"_s};
    return names[mode];
}

QString template_details_text(const StarterProfileTemplate& item) {
    QStringList lines;
    lines << u"Best for: "_s + item.intended_use << u"What this checks:"_s;
    for (const QString& check : item.what_it_checks) {
        lines << u"- "_s + check;
    }
    lines << QString() << u"What this does not check:"_s;
    for (const QString& limit : item.does_not_check) {
        lines << u"- "_s + limit;
    }
    lines << QString() << u"Important notes:"_s;
    for (const QString& note : item.notes) {
        lines << u"- "_s + note;
    }
    return lines.join(u'\n');
}

QString template_preview_body(const StarterProfileTemplate& item) {
    QStringList lines;
    lines << item.name << QString() << item.description << QString() << u"Best for"_s << item.intended_use
          << QString() << u"Enabled requirements"_s << profile_rules_summary(item.profile.rules) << QString()
          << u"What this template checks"_s;
    for (const QString& check : item.what_it_checks) {
        lines << u"- "_s + check;
    }
    lines << QString() << u"What this template does not check"_s;
    for (const QString& limit : item.does_not_check) {
        lines << u"- "_s + limit;
    }
    lines << QString() << u"Important notes"_s;
    for (const QString& note : item.notes) {
        lines << u"- "_s + note;
    }
    return lines.join(u'\n');
}

} // namespace

ProfilesPage::ProfilesPage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"profilesPage"_s);
    build_ui();

    PageLinks& links = m_context.links();
    connect(&links, &PageLinks::profile_library_changed, this, [this] {
        if (!m_announcing_change) {
            refresh_library();
        }
    });
    connect(&links, &PageLinks::check_profile_changed, this, &ProfilesPage::set_check_profile_path);
    connect(&links, &PageLinks::edit_profile_requested, this,
            [this](const QString& path) { edit_profile(path); });
    connect(&links, &PageLinks::new_profile_requested, this, [this] { open_new_profile(); });
    connect(&links, &PageLinks::profile_lists_refresh_requested, this, [this] {
        refresh_starter_templates();
        refresh_library();
    });

    refresh_starter_templates();
    refresh_library();
}

ProfilesPage::~ProfilesPage() {
    if (m_active_editor) {
        delete m_active_editor.data();
    }
}

void ProfilesPage::announce_library_change() {
    // This page has already rebuilt its list (and chosen its selection) when it announces a change.
    m_announcing_change = true;
    emit m_context.links().profile_library_changed();
    m_announcing_change = false;
}

bool ProfilesPage::busy() const {
    return m_context.operations().is_busy();
}

std::optional<int> ProfilesPage::active_editor_number() const {
    return m_active_editor ? m_active_editor_number : std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------
// Construction

void ProfilesPage::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"profilesScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"profilesScrollContent"_s);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(THEME.spacing_xl, THEME.spacing_lg, THEME.spacing_xl, THEME.spacing_lg);
    layout->setSpacing(THEME.spacing_md);

    auto* heading_row = new QHBoxLayout();
    QLabel* heading = make_page_title(u"Profiles"_s, u"cyan"_s, content);
    heading_row->addWidget(heading, 1, Qt::AlignTop);
    m_help = build_context_help_panel({u"check.profile"_s, u"check.starter_template"_s},
                                      u"What does this mean?"_s, content);
    heading_row->addWidget(m_help, 0, Qt::AlignTop | Qt::AlignRight);
    layout->addLayout(heading_row);

    auto* toolbar = new QWidget(content);
    toolbar->setObjectName(u"profileManagerToolbar"_s);
    auto* toolbar_layout = new WrappingLayout(toolbar, 8);
    toolbar_layout->setContentsMargins(0, 0, 0, 0);
    m_new_button = make_button(u"New Profile"_s, u"profileNewButton"_s, true, toolbar);
    m_import_button = make_button(u"Import JSON"_s, u"profileImportButton"_s, false, toolbar);
    m_export_button = make_button(u"Export JSON"_s, u"profileExportButton"_s, false, toolbar);
    m_search = new QLineEdit(toolbar);
    m_search->setObjectName(u"profileSearchEdit"_s);
    m_search->setPlaceholderText(u"Search profiles and templates by name or purpose"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(u"Search profiles and starter templates"_s);
    m_search->setAccessibleDescription(
        u"Filter the active Profiles view by name, purpose, configured checks, or saved location."_s);
    m_search->setMinimumWidth(220);
    m_search->setMinimumHeight(THEME.button_height);
    toolbar_layout->addWidget(m_new_button);
    toolbar_layout->addWidget(m_import_button);
    toolbar_layout->addWidget(m_export_button);
    toolbar_layout->addWidget(m_search);
    layout->addWidget(toolbar);

    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(u"profilesTabs"_s);
    m_tabs->setAccessibleName(u"Profiles views"_s);
    m_tabs->addTab(build_library_tab(), u"My Profiles"_s);
    m_tabs->addTab(build_templates_tab(), u"Starter Templates"_s);
    layout->addWidget(m_tabs, 1);

    m_scroll->setWidget(content);
    configure_workflow_scroll(m_scroll);

    connect(m_new_button, &QPushButton::clicked, this, [this] { open_new_profile(); });
    connect(m_import_button, &QPushButton::clicked, this, [this] { import_profile(); });
    connect(m_export_button, &QPushButton::clicked, this, [this] { export_profile(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { apply_search(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { on_tab_changed(); });

    BackgroundOperations& operations = m_context.operations();
    operations.register_control(m_new_button, LockRule::input());
    operations.register_control(m_import_button, LockRule::input());
    for (QPushButton* button : {m_export_button, m_use_button, m_edit_button, m_copy_button, m_test_button}) {
        operations.register_control(button, LockRule{true, true, [this] { return m_selection_valid; },
                                                     RunRefresh::DisabledWhileBusy});
    }
    operations.register_control(m_starting_point_button, LockRule::input());
    operations.register_control(m_choose_file_button, LockRule::input());
    operations.register_control(
        m_browse_templates_button,
        LockRule{true, true, [this] { return m_templates_available; }, RunRefresh::DisabledWhileBusy});
    for (QPushButton* button :
         {m_template_use_button, m_template_preview_button, m_template_customize_button}) {
        operations.register_control(button,
                                    LockRule{true, true, [this] { return selected_template() != nullptr; },
                                             RunRefresh::DisabledWhileBusy});
    }
}

QWidget* ProfilesPage::build_library_tab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(THEME.spacing_md, THEME.spacing_md, THEME.spacing_md, THEME.spacing_md);
    layout->setSpacing(THEME.spacing_sm);

    auto* intro = make_label(u"Personal profiles can be used, edited, copied, or tested."_s, u"helperText"_s,
                             tab, LabelOption::WordWrap);
    m_context.guidance().register_optional_guidance(intro);
    layout->addWidget(intro);
    m_library_status = make_label(QString(), u"profileLibraryStatus"_s, tab, LabelOption::WordWrap);
    m_library_status->setVisible(false);
    layout->addWidget(m_library_status);

    m_empty_state = new QWidget(tab);
    m_empty_state->setObjectName(u"profileEmptyState"_s);
    auto* empty_layout = new QVBoxLayout(m_empty_state);
    empty_layout->setContentsMargins(0, 0, 0, 0);
    empty_layout->addWidget(make_label(
        u"No saved profiles yet. Start with a blank profile, choose a Starter Template, or import a Profile."_s,
        u"profileEmptyStateText"_s, m_empty_state, LabelOption::WordWrap));
    m_starting_point_button =
        make_button(u"Choose Starting Point"_s, u"profileChooseStartingPoint"_s, true, m_empty_state);
    empty_layout->addWidget(m_starting_point_button, 0, Qt::AlignLeft);
    m_empty_state->setVisible(false);
    layout->addWidget(m_empty_state);

    m_splitter = new QSplitter(Qt::Horizontal, tab);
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

    auto* card = make_card(u"profileDetailsCard"_s, m_splitter);
    m_details_card = card;
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(THEME.spacing_lg, THEME.spacing_md, THEME.spacing_lg, THEME.spacing_md);
    card_layout->setSpacing(THEME.spacing_sm);
    m_selected_name = make_label(NO_SELECTION_NAME, u"profileSelectedName"_s, card, LabelOption::WordWrap);
    m_origin = make_label(u"Origin: none selected"_s, u"helperText"_s, card, LabelOption::WordWrap);
    m_purpose = make_label(NO_SELECTION_PURPOSE, u"profilePurpose"_s, card, LabelOption::WordWrap);
    m_checks = make_label(u"Select a profile to view details."_s, u"profileChecksSummary"_s, card,
                          LabelOption::WordWrap);
    m_checks->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    card_layout->addWidget(m_selected_name);
    card_layout->addWidget(m_origin);
    card_layout->addWidget(m_purpose);
    card_layout->addWidget(m_checks);

    auto* actions = new QWidget(card);
    auto* actions_layout = new WrappingLayout(actions, 8);
    actions_layout->setContentsMargins(0, 0, 0, 0);
    m_use_button = make_button(u"Use for Check"_s, u"profileUseForCheckButton"_s, true, actions);
    m_edit_button = make_button(u"Edit Profile"_s, u"profileEditButton"_s, false, actions);
    m_copy_button = make_button(u"Create a Copy"_s, u"profileCopyButton"_s, false, actions);
    m_test_button = make_button(u"Test this Profile"_s, u"profileTestButton"_s, false, actions);
    actions_layout->addWidget(m_use_button);
    actions_layout->addWidget(m_edit_button);
    actions_layout->addWidget(m_copy_button);
    actions_layout->addWidget(m_test_button);
    card_layout->addWidget(actions);

    auto* more = new QWidget(card);
    auto* more_layout = new WrappingLayout(more, 8);
    more_layout->setContentsMargins(0, 0, 0, 0);
    m_choose_file_button = make_button(u"Choose Profile File"_s, u"profileChooseFileButton"_s, false, more);
    m_browse_templates_button =
        make_button(u"Browse Starter Templates"_s, u"profileBrowseTemplatesButton"_s, false, more);
    more_layout->addWidget(m_choose_file_button);
    more_layout->addWidget(m_browse_templates_button);
    card_layout->addWidget(more);

    m_metadata_text = make_label(u"Profile ID, timestamps, and location are not available."_s,
                                 u"helperText"_s, card, LabelOption::WordWrap);
    m_metadata_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_location = make_label(u"Saved location: none selected"_s, u"profileSavedLocation"_s, card,
                            LabelOption::WordWrap);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_copy_location_button = make_button(u"Copy Location"_s, u"profileCopyLocationButton"_s, false, card);
    m_metadata = build_expandable_details(u"Profile metadata and saved location"_s,
                                          {m_metadata_text, m_location, m_copy_location_button}, card);
    m_metadata->toggle()->setObjectName(u"profileMetadataToggle"_s);
    m_metadata->body_layout()->setAlignment(m_copy_location_button, Qt::AlignLeft);
    card_layout->addWidget(m_metadata);
    card_layout->addStretch(1);

    m_splitter->addWidget(m_list_panel);
    m_splitter->addWidget(card);
    m_splitter->setStretchFactor(0, 35);
    m_splitter->setStretchFactor(1, 65);
    layout->addWidget(m_splitter, 1);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { on_library_selection_changed(); });
    connect(m_starting_point_button, &QPushButton::clicked, this, [this] { open_new_profile(); });
    connect(m_use_button, &QPushButton::clicked, this, [this] { use_selected_for_check(); });
    connect(m_edit_button, &QPushButton::clicked, this, [this] { edit_profile(); });
    connect(m_copy_button, &QPushButton::clicked, this, [this] { create_copy(); });
    connect(m_test_button, &QPushButton::clicked, this, [this] { test_profile(); });
    connect(m_choose_file_button, &QPushButton::clicked, this, [this] { choose_profile_file(); });
    connect(m_browse_templates_button, &QPushButton::clicked, this, [this] { browse_starter_templates(); });
    connect(m_copy_location_button, &QPushButton::clicked, this, [this] { copy_location(); });
    return tab;
}

QWidget* ProfilesPage::build_templates_tab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(THEME.spacing_md, THEME.spacing_md, THEME.spacing_md, THEME.spacing_md);
    layout->setSpacing(THEME.spacing_sm);
    auto* intro = make_label(u"Protected starting points; review active checks before use."_s,
                             u"helperText"_s, tab, LabelOption::WordWrap);
    m_context.guidance().register_optional_guidance(intro);
    layout->addWidget(intro);
    m_template_hint = make_label(QString(), u"starterTemplateHint"_s, tab, LabelOption::WordWrap);
    m_template_hint->setVisible(false);
    layout->addWidget(m_template_hint);

    m_template_splitter = new QSplitter(Qt::Horizontal, tab);
    m_template_splitter->setObjectName(u"starterTemplateSplitter"_s);
    m_template_splitter->setHandleWidth(6);
    m_template_splitter->setChildrenCollapsible(false);

    m_template_stack = new QStackedWidget(m_template_splitter);
    m_template_table = new QTableWidget(0, 4, m_template_stack);
    m_template_table->setObjectName(u"profileTable"_s);
    m_template_table->setHorizontalHeaderLabels(
        {u"Template"_s, u"Best For"_s, u"Workflow"_s, u"Checks Included"_s});
    m_template_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_template_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_template_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_template_table->setShowGrid(false);
    m_template_table->setAlternatingRowColors(true);
    m_template_table->setWordWrap(true);
    m_template_table->verticalHeader()->setVisible(false);
    m_template_table->verticalHeader()->setDefaultSectionSize(40);
    m_template_table->horizontalHeader()->setStretchLastSection(true);
    m_template_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_template_table->setAccessibleName(u"Starter templates"_s);
    m_template_table->setColumnHidden(2, true);
    m_template_table->setColumnHidden(3, true);
    m_template_no_match = make_label(u"No starter templates match this search."_s, u"helperText"_s,
                                     m_template_stack, LabelOption::WordWrap);
    m_template_no_match->setAlignment(Qt::AlignCenter);
    m_template_stack->addWidget(m_template_table);
    m_template_stack->addWidget(m_template_no_match);

    auto* card = make_card(u"profileDetailsCard"_s, m_template_splitter);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(THEME.spacing_lg, THEME.spacing_md, THEME.spacing_lg, THEME.spacing_md);
    card_layout->setSpacing(THEME.spacing_sm);
    m_template_name =
        make_label(u"No template selected"_s, u"profileSelectedName"_s, card, LabelOption::WordWrap);
    m_template_purpose = make_label(QString(), u"profilePurpose"_s, card, LabelOption::WordWrap);
    m_template_checks = make_label(QString(), u"profileChecksSummary"_s, card, LabelOption::WordWrap);
    m_template_checks->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card_layout->addWidget(m_template_name);
    card_layout->addWidget(m_template_purpose);
    card_layout->addWidget(m_template_checks);
    auto* actions = new QWidget(card);
    auto* actions_layout = new WrappingLayout(actions, 8);
    actions_layout->setContentsMargins(0, 0, 0, 0);
    m_template_use_button =
        make_button(u"Use Selected for Check"_s, u"templateUseForCheckButton"_s, true, actions);
    m_template_use_button->setMinimumWidth(172);
    m_template_preview_button =
        make_button(u"Preview Selected"_s, u"templatePreviewButton"_s, false, actions);
    m_template_preview_button->setMinimumWidth(132);
    m_template_customize_button =
        make_button(u"Customize a Copy"_s, u"templateCustomizeButton"_s, false, actions);
    m_template_customize_button->setMinimumWidth(142);
    m_template_customize_button->setToolTip(u"Open the protected starter values as a new profile draft."_s);
    actions_layout->addWidget(m_template_use_button);
    actions_layout->addWidget(m_template_preview_button);
    actions_layout->addWidget(m_template_customize_button);
    card_layout->addWidget(actions);
    m_template_details_text = make_label(QString(), u"helperText"_s, card, LabelOption::WordWrap);
    m_template_details_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_template_details =
        build_expandable_details(u"Template details, limits, and notes"_s, {m_template_details_text}, card);
    m_template_details->toggle()->setObjectName(u"starterTemplateDetailsToggle"_s);
    card_layout->addWidget(m_template_details);
    card_layout->addStretch(1);

    m_template_splitter->addWidget(m_template_stack);
    m_template_splitter->addWidget(card);
    m_template_splitter->setStretchFactor(0, 35);
    m_template_splitter->setStretchFactor(1, 65);
    layout->addWidget(m_template_splitter, 1);

    connect(m_template_table, &QTableWidget::itemSelectionChanged, this, [this] { show_template_details(); });
    connect(m_template_table->horizontalHeader(), &QHeaderView::sectionResized, m_template_table,
            [this] { m_template_table->resizeRowsToContents(); });
    connect(m_template_use_button, &QPushButton::clicked, this, [this] { use_template_for_check(); });
    connect(m_template_preview_button, &QPushButton::clicked, this, [this] { preview_template(); });
    connect(m_template_customize_button, &QPushButton::clicked, this, [this] { customize_template(); });
    return tab;
}

// ---------------------------------------------------------------------------------------------------------
// Library

void ProfilesPage::set_check_profile_path(const QString& path) {
    m_check_profile_path = path.trimmed();
    if (m_check_profile_path.isEmpty()) {
        m_selected_name->setText(u"Current profile: none selected"_s);
    } else {
        const ProfileLibraryEntry entry = load_profile_library_entry(m_check_profile_path);
        m_selected_name->setText(u"Current profile: "_s + entry.name);
        if (entry.loaded()) {
            m_purpose->setText(entry.name + u" - "_s + entry.description);
        }
    }
    refresh_library();
}

void ProfilesPage::refresh_library() {
    if (m_refresh_in_progress) {
        return;
    }
    m_refresh_in_progress = true;
    const ProfileLibraryScan scan =
        scan_profile_library(m_check_profile_path, m_context.history().current().profiles);

    if (scan.unreadable_folders.isEmpty()) {
        m_library_status->clear();
        m_library_status->setToolTip(QString());
        m_library_status->setVisible(false);
    } else {
        m_library_status->setText(
            u"Some saved-profile folders could not be checked. Check folder access before "
            u"assuming the list is complete."_s);
        m_library_status->setToolTip(scan.unreadable_folders.join(u'\n'));
        m_library_status->setVisible(true);
    }

    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        m_paths = scan.paths;
        m_entries = build_profile_library(m_paths);
        if (m_entries.empty()) {
            auto* item = new QListWidgetItem(u"No saved profiles available yet."_s, m_list);
            item->setFlags(Qt::NoItemFlags);
            m_empty_state->setVisible(true);
            m_no_match->setVisible(false);
        } else {
            m_empty_state->setVisible(false);
            const QIcon icon = make_glyph_icon(u"profiles"_s, QColor(THEME.profile_cyan), 18);
            for (const ProfileLibraryEntry& entry : m_entries) {
                auto* item = new QListWidgetItem(
                    icon, entry.name + u'\n' + entry.purpose_preview() + u'\n' + entry.secondary_line,
                    m_list);
                item->setToolTip(entry.tool_tip());
            }
            apply_library_search(fold_case(m_search->text().trimmed()));
            for (int row = 0; row < m_list->count(); ++row) {
                if (!m_list->item(row)->isHidden()) {
                    m_list->setCurrentRow(row);
                    break;
                }
            }
        }
    }
    m_measured_width = -1; // the items are new: measure them again
    m_refresh_in_progress = false;
    apply_selection_display();
    schedule_remeasure();
    emit m_context.links().profile_library_refreshed(m_entries);
}

void ProfilesPage::apply_search() {
    const QString query = fold_case(m_search->text().trimmed());
    if (m_tabs->currentIndex() == 0) {
        apply_library_search(query);
    } else {
        apply_template_search(query);
    }
}

void ProfilesPage::apply_library_search(const QString& query) {
    if (m_entries.empty()) {
        m_no_match->setVisible(false);
        return;
    }
    bool any_visible = false;
    for (int row = 0; row < m_list->count() && row < static_cast<int>(m_entries.size()); ++row) {
        const bool visible =
            query.isEmpty() || m_entries[static_cast<std::size_t>(row)].search_text().contains(query);
        m_list->item(row)->setHidden(!visible);
        any_visible = any_visible || visible;
    }
    m_no_match->setVisible(!any_visible);
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty() && selected.front()->isHidden()) {
        {
            const QSignalBlocker blocker(m_list);
            m_list->clearSelection();
            m_list->setCurrentRow(-1);
        }
        if (!m_refresh_in_progress) {
            apply_selection_display();
        }
    }
}

QString ProfilesPage::selected_path() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    log_info(u"Edit Profile selection model obtained"_s, u"edit_profile_selection_model_obtained"_s,
             {{u"present"_s, true}});
    if (selected.isEmpty()) {
        return {};
    }
    const int row = m_list->row(selected.front());
    log_info(u"Edit Profile selected index obtained"_s, u"edit_profile_selected_index_obtained"_s,
             {{u"row"_s, row}});
    if (row < 0 || row >= m_paths.size() || selected.front()->isHidden()) {
        return {};
    }
    log_info(
        u"Edit Profile model item lookup completed"_s, u"edit_profile_model_item_lookup_completed"_s,
        {{u"item_present"_s, true}, {u"value_type"_s, u"str"_s}, {u"source_kind"_s, u"library_mapping"_s}});
    return m_paths.at(row);
}

bool ProfilesPage::select_path(const QString& path) {
    const QString key = profile_path_identity(path);
    for (int row = 0; row < m_paths.size(); ++row) {
        if (profile_path_identity(m_paths.at(row)) == key) {
            m_list->item(row)->setHidden(false);
            m_list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void ProfilesPage::on_library_selection_changed() {
    const int event_id = ++m_selection_event_number;
    log_info(u"Profile selection changed"_s, u"profile_selection_changed_entered"_s);
    if (m_refresh_in_progress) {
        log_info(u"Profile selection ignored while refresh runs"_s, u"profile_selection_ignored_refreshing"_s,
                 {{u"event_id"_s, event_id}});
        return;
    }
    if (m_selection_handler_active) {
        log_info(u"Profile selection re-entry ignored"_s, u"profile_selection_reentry_ignored"_s,
                 {{u"event_id"_s, event_id}});
        return;
    }
    m_selection_handler_active = true;
    const int row = m_list->currentRow();
    log_info(u"Profile selection row"_s, u"profile_selection_changed_row"_s,
             {{u"event_id"_s, event_id},
              {u"row"_s, row},
              {u"row_count"_s, m_list->count()},
              {u"has_mapping"_s, static_cast<int>(m_paths.size())},
              {u"refresh_in_progress"_s, m_refresh_in_progress}});
    apply_selection_display();
    m_selection_handler_active = false;
    log_info(u"Profile selection change processed"_s, u"profile_selection_change_processing_completed"_s,
             {{u"event_id"_s, event_id}});
}

void ProfilesPage::apply_selection_display() {
    QString checks = u"Select a profile to view details."_s;
    QString purpose = NO_SELECTION_PURPOSE;
    QString name;
    QString metadata = u"Profile metadata is unavailable."_s;
    m_selection_valid = false;
    const QString path = selected_path();
    log_info(u"Profile selection path looked up"_s, u"profile_selection_apply_path_lookup_completed"_s,
             {{u"path_found"_s, !path.isEmpty()}});
    if (!path.isEmpty()) {
        try {
            const PackageProfile profile = load_profile(path);
            checks = u"Enabled checks:\n"_s + profile_rules_summary(profile.rules);
            const QString description = profile.description.value_or(QString());
            purpose = description.trimmed().isEmpty() ? NO_DESCRIPTION_PROVIDED : description;
            name = profile.name;
            m_selection_valid = true;
            metadata = u"Profile ID: %1\nCreated: %2\nLast updated: %3"_s.arg(
                profile.profile_id, profile.created_utc.value_or(u"Not recorded"_s),
                profile.modified_utc.value_or(u"Not recorded"_s));
        } catch (const Error&) {
            checks = u"Configured rules are unavailable for this profile."_s;
            purpose =
                u"This profile could not be loaded. Choose a valid profile or import a valid profile file."_s;
            name = QFileInfo(path).completeBaseName();
        }
    }
    m_checks->setText(checks);
    m_purpose->setText(purpose);
    if (path.isEmpty()) {
        m_origin->setText(u"Origin: none selected"_s);
        m_location->setText(u"Saved location: none selected"_s);
        m_location->setToolTip(QString());
        m_selected_name->setText(NO_SELECTION_NAME);
        m_selected_name->setToolTip(QString());
        m_metadata->toggle()->setChecked(false);
        m_metadata_text->setText(
            m_entries.empty() ? u"Profile ID, timestamps, and location are not available."_s : metadata);
    } else {
        m_origin->setText(u"Origin: "_s + profile_origin(path));
        m_location->setText(u"Saved location: "_s + path);
        m_location->setToolTip(path);
        m_selected_name->setText(u"Selected profile: "_s + name);
        m_selected_name->setToolTip(name);
        m_metadata_text->setText(metadata);
    }
    m_metadata->toggle()->setEnabled(!path.isEmpty());
    m_copy_location_button->setEnabled(!path.isEmpty());
    apply_action_states();
    log_info(u"Profile selection display applied"_s, u"profile_selection_apply_completed"_s);
}

void ProfilesPage::apply_action_states() {
    const bool is_busy = busy();
    const bool enabled = m_selection_valid && !is_busy;
    const QString tip = enabled   ? QString()
                        : is_busy ? u"Wait for the current operation to finish."_s
                                  : u"Select a valid profile to enable this action."_s;
    for (QPushButton* button : {m_use_button, m_edit_button, m_copy_button, m_test_button, m_export_button}) {
        button->setEnabled(enabled);
        button->setToolTip(tip);
    }
    m_browse_templates_button->setEnabled(m_templates_available && !is_busy);
}

// ---------------------------------------------------------------------------------------------------------
// Starter templates

void ProfilesPage::refresh_starter_templates() {
    std::optional<QString> error;
    try {
        m_templates = load_starter_templates();
    } catch (const Error& failure) {
        m_templates.clear();
        error = failure.message();
    }
    {
        const QSignalBlocker blocker(m_template_table);
        m_template_table->setRowCount(0);
        m_template_search_texts.clear();
    }
    if (error) {
        show_templates_unavailable(u"Starter templates are unavailable: "_s + *error,
                                   u"Starter templates unavailable"_s,
                                   u"Fix starter template resources to enable this feature."_s);
        return;
    }
    if (m_templates.empty()) {
        show_templates_unavailable(u"No starter templates are bundled in this build."_s,
                                   u"No starter templates available"_s,
                                   u"No starter templates are available to preview."_s);
        return;
    }
    m_templates_available = true;
    m_template_hint->setVisible(false);
    m_template_table->setVisible(true);
    {
        const QSignalBlocker blocker(m_template_table);
        m_template_table->setRowCount(static_cast<int>(m_templates.size()));
        for (int row = 0; row < static_cast<int>(m_templates.size()); ++row) {
            const StarterProfileTemplate& item = m_templates[static_cast<std::size_t>(row)];
            const QString count = QString::number(enabled_rule_count(item.profile.rules));
            const QStringList cells{item.name, item.description, item.intended_use, count};
            for (int column = 0; column < cells.size(); ++column) {
                auto* cell = new QTableWidgetItem(cells.at(column));
                cell->setToolTip(cells.at(column));
                if (column == 0) {
                    cell->setData(Qt::UserRole, item.template_id);
                }
                m_template_table->setItem(row, column, cell);
            }
            QStringList search = cells;
            search << item.name << item.description << item.intended_use << item.what_it_checks
                   << item.does_not_check << profile_rules_summary(item.profile.rules);
            m_template_search_texts << fold_case(search.join(u'\n'));
        }
    }
    m_template_table->setEnabled(!busy());
    m_search->setEnabled(true);
    apply_template_search(m_tabs->currentIndex() == 1 ? fold_case(m_search->text().trimmed()) : QString());
    {
        const QSignalBlocker blocker(m_template_table);
        m_template_table->clearSelection();
        for (int row = 0; row < m_template_table->rowCount(); ++row) {
            if (!m_template_table->isRowHidden(row)) {
                m_template_table->selectRow(row);
                break;
            }
        }
    }
    m_template_table->resizeRowsToContents();
    show_template_details();
    emit m_context.links().starter_templates_refreshed(m_templates);
}

void ProfilesPage::show_templates_unavailable(const QString& hint, const QString& name,
                                              const QString& summary) {
    m_templates_available = false;
    m_template_table->setEnabled(false);
    m_template_table->setVisible(false);
    m_template_stack->setCurrentWidget(m_template_table);
    if (m_tabs->currentIndex() == 1) {
        m_search->setEnabled(false);
    }
    m_template_hint->setText(hint);
    m_template_hint->setVisible(true);
    m_template_name->setText(name);
    m_template_purpose->clear();
    m_template_checks->setText(summary);
    m_template_details->toggle()->setChecked(false);
    m_template_details->setVisible(false);
    m_template_details->setEnabled(false);
    for (QPushButton* button :
         {m_template_use_button, m_template_preview_button, m_template_customize_button}) {
        button->setEnabled(false);
    }
    m_browse_templates_button->setEnabled(false);
    emit m_context.links().starter_templates_refreshed(m_templates);
}

void ProfilesPage::apply_template_search(const QString& query) {
    if (!m_templates_available) {
        return;
    }
    bool any_visible = false;
    for (int row = 0; row < m_template_table->rowCount(); ++row) {
        const bool visible = query.isEmpty() || m_template_search_texts.value(row).contains(query);
        m_template_table->setRowHidden(row, !visible);
        any_visible = any_visible || visible;
    }
    m_template_stack->setCurrentWidget(any_visible ? static_cast<QWidget*>(m_template_table)
                                                   : m_template_no_match);
    const QList<QTableWidgetSelectionRange> ranges = m_template_table->selectedRanges();
    const int selected_row = ranges.isEmpty() ? -1 : ranges.front().topRow();
    if (selected_row >= 0 && m_template_table->isRowHidden(selected_row)) {
        {
            const QSignalBlocker blocker(m_template_table);
            m_template_table->clearSelection();
        }
        show_template_details();
    } else if (selected_row < 0 && m_template_search_had_no_results && query.isEmpty() && any_visible) {
        for (int row = 0; row < m_template_table->rowCount(); ++row) {
            if (!m_template_table->isRowHidden(row)) {
                m_template_table->selectRow(row);
                break;
            }
        }
    }
    m_template_search_had_no_results = !any_visible;
}

const StarterProfileTemplate* ProfilesPage::selected_template() const {
    if (!m_templates_available) {
        return nullptr;
    }
    const QList<QTableWidgetSelectionRange> ranges = m_template_table->selectedRanges();
    if (ranges.isEmpty() || m_template_table->isRowHidden(ranges.front().topRow())) {
        return nullptr;
    }
    const QTableWidgetItem* cell = m_template_table->item(ranges.front().topRow(), 0);
    const QString id = cell ? cell->data(Qt::UserRole).toString() : QString();
    for (const StarterProfileTemplate& item : m_templates) {
        if (!id.isEmpty() && item.template_id == id) {
            return &item;
        }
    }
    return nullptr;
}

void ProfilesPage::show_template_details() {
    if (!m_templates_available) {
        return;
    }
    const StarterProfileTemplate* item = selected_template();
    const bool has_selection = !m_template_table->selectedRanges().isEmpty();
    m_template_details->setVisible(true);
    if (item == nullptr) {
        if (m_template_table->rowCount() == 0) {
            m_template_name->setText(u"No template selected"_s);
            m_template_checks->setText(u"No starter template is selected."_s);
        } else if (!has_selection) {
            m_template_name->setText(u"No template selected"_s);
            m_template_checks->setText(u"Select a template to see its active checks."_s);
        } else {
            m_template_name->setText(u"Unable to load template details"_s);
            m_template_checks->setText(u"Unable to load starter template details."_s);
        }
        m_template_purpose->clear();
        m_template_details_text->clear();
        m_template_details->toggle()->setChecked(false);
        m_template_details->toggle()->setEnabled(false);
    } else {
        m_template_name->setText(item->name);
        m_template_purpose->setText(item->description);
        m_template_checks->setText(u"Enabled checks:\n"_s + profile_rules_summary(item->profile.rules));
        m_template_details_text->setText(template_details_text(*item));
        m_template_details->toggle()->setEnabled(true);
    }
    const bool enabled = item != nullptr && !busy();
    for (QPushButton* button :
         {m_template_use_button, m_template_preview_button, m_template_customize_button}) {
        button->setEnabled(enabled);
    }
}

void ProfilesPage::on_tab_changed() {
    if (m_tabs->currentIndex() == 1) {
        m_search->setEnabled(m_templates_available);
    } else {
        m_search->setEnabled(true);
    }
    apply_search();
    fit_page();
}

// ---------------------------------------------------------------------------------------------------------
// Profile actions

bool ProfilesPage::report_missing(const QString& path) {
    if (is_existing_file(path)) {
        return false;
    }
    m_context.show_error(PROFILE_MISSING);
    refresh_library();
    return true;
}

QString ProfilesPage::save_start_dir(const QString& profile_path) const {
    if (const auto remembered =
            picker_location(m_context.history().current(), PickerCategory::ProfilesProfileFile);
        remembered && QFileInfo(*remembered).isDir()) {
        return *remembered;
    }
    if (!profile_path.isEmpty()) {
        const QFileInfo info(profile_path);
        if (info.isDir()) {
            return info.absoluteFilePath();
        }
        if (info.isFile()) {
            return info.absolutePath();
        }
    }
    try {
        return user_profiles_dir();
    } catch (const Error&) {
        return {};
    }
}

void ProfilesPage::use_selected_for_check() {
    if (busy()) {
        return;
    }
    const QString path = selected_path();
    if (path.isEmpty() || !m_selection_valid || report_missing(path)) {
        return;
    }
    emit m_context.links().use_profile_for_check(path);
}

void ProfilesPage::choose_profile_file() {
    if (busy()) {
        return;
    }
    const QString chosen = m_context.dialogs().choose_open_file(
        &m_context.window_widget(),
        {u"Choose Profile File"_s, m_context.history().profile_picker_start_dir(m_check_profile_path),
         PROFILE_FILE_FILTER});
    if (chosen.isEmpty()) {
        return;
    }
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, chosen, true);
    emit m_context.links().use_profile_for_check(chosen);
}

void ProfilesPage::copy_location() {
    const QString path = selected_path();
    if (!path.isEmpty()) {
        QGuiApplication::clipboard()->setText(path);
    }
}

void ProfilesPage::edit_profile(const QString& path) {
    log_info(u"Edit Profile button handler entered"_s, u"edit_profile_button_handler_entered"_s);
    log_info(u"Edit Profile requested"_s, u"edit_profile_requested"_s);
    if (m_edit_in_progress) {
        log_info(u"Edit Profile already in progress"_s, u"edit_profile_duplicate_invocation_ignored"_s);
        return;
    }
    log_info(u"Edit Profile precheck"_s, u"edit_profile_precheck_completed"_s, {{u"busy"_s, busy()}});
    if (busy()) {
        return;
    }
    m_edit_in_progress = true;
    bool editor_open = false;
    try {
        const QString library_path = selected_path();
        const QString typed = m_check_profile_path.trimmed();
        log_info(
            u"Edit Profile selection read"_s, u"edit_profile_selection_read_completed"_s,
            {{u"has_library_selection"_s, !library_path.isEmpty()}, {u"has_typed_path"_s, !typed.isEmpty()}});
        QString resolved = path.trimmed();
        QString source = u"path_field"_s;
        if (resolved.isEmpty() && !library_path.isEmpty()) {
            resolved = library_path;
            source = u"library_selection"_s;
        } else if (resolved.isEmpty()) {
            resolved = typed;
        }
        if (resolved.isEmpty()) {
            source = u"file_dialog"_s;
        }
        log_info(u"Edit Profile source resolved"_s, u"edit_profile_selection_kind_resolved"_s,
                 {{u"source"_s, source}});
        if (resolved.isEmpty()) {
            resolved = m_context.dialogs().choose_open_file(
                &m_context.window_widget(),
                {u"Choose Profile File"_s, m_context.history().profile_picker_start_dir(typed),
                 PROFILE_FILE_FILTER});
            log_info(u"Edit Profile path resolution completed"_s, u"edit_profile_path_resolution_completed"_s,
                     {{u"chosen"_s, !resolved.isEmpty()}});
            if (resolved.isEmpty()) {
                m_edit_in_progress = false;
                return;
            }
            m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, resolved, true);
        }
        const QFileInfo info(resolved);
        const bool exists = is_existing_file(resolved);
        const QString suffix = info.suffix().toLower();
        log_info(u"Edit Profile file checked"_s, u"edit_profile_file_check_completed"_s,
                 {{u"path_exists"_s, exists},
                  {u"suffix"_s, suffix.isEmpty() ? u"none"_s : suffix},
                  {u"profile_ref"_s, Sha256::hex_of(resolved.toUtf8()).left(8)},
                  {u"size_bytes"_s, exists ? info.size() : qint64{-1}}});
        if (report_missing(resolved)) {
            m_edit_in_progress = false;
            return;
        }
        std::optional<PackageProfile> profile;
        log_info(u"Edit Profile load started"_s, u"edit_profile_load_started"_s);
        try {
            profile = load_profile(resolved);
        } catch (const ProfileError& error) {
            m_context.show_error(u"Unable to open profile editor: "_s + error.message());
        } catch (const std::exception&) {
            log_exception(u"Edit Profile load failed"_s, u"edit_profile_load_failed"_s,
                          {{u"error_code"_s, ui_error_code(FILE_UNREADABLE, std::current_exception())}});
            m_context.show_error(FILE_UNREADABLE);
        }
        if (!profile) {
            m_edit_in_progress = false;
            return;
        }
        log_info(u"Edit Profile load completed"_s, u"edit_profile_load_completed"_s);
        ProfileEditorOptions options;
        options.profile = *profile;
        options.source_path = resolved;
        options.save_start_dir = save_start_dir(resolved);
        editor_open = open_editor(EditorMode::Edit, std::move(options), {}) != nullptr;
    } catch (const std::exception&) {
        log_exception(u"Edit Profile could not be opened"_s, u"edit_profile_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
    if (!editor_open) {
        m_edit_in_progress = false;
    }
}

void ProfilesPage::create_copy() {
    if (busy() || m_edit_in_progress) {
        return;
    }
    const QString path = selected_path();
    if (path.isEmpty() || report_missing(path)) {
        return;
    }
    std::optional<PackageProfile> profile;
    try {
        profile = load_profile(path);
    } catch (const ProfileError& error) {
        m_context.show_error(u"Unable to create a copy of this profile: "_s + error.message());
        return;
    } catch (const std::exception&) {
        log_exception(u"Profile copy could not be loaded"_s, u"profile_copy_load_failed"_s,
                      {{u"error_code"_s, ui_error_code(FILE_UNREADABLE, std::current_exception())}});
        m_context.show_error(FILE_UNREADABLE);
        return;
    }
    ProfileEditorOptions options;
    options.profile = *profile;
    options.save_start_dir = save_start_dir(path);
    options.origin_label = u"Copy of %1 · source: %2"_s.arg(profile->name, QFileInfo(path).fileName());
    try {
        open_editor(EditorMode::Copy, std::move(options), profile->name + u" (Copy)"_s);
    } catch (const std::exception&) {
        log_exception(u"Profile copy editor could not be opened"_s, u"profile_copy_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
}

void ProfilesPage::open_new_profile() {
    if (busy()) {
        return;
    }
    log_info(u"New profile requested"_s, u"new_profile_requested"_s);
    try {
        // No save start folder: the guided save proposes "{id}.json" in the user profiles folder.
        open_editor(EditorMode::GuidedCreation, {}, {}, GuidedStart{});
    } catch (const std::exception&) {
        log_exception(u"New profile editor could not be opened"_s, u"new_profile_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
}

void ProfilesPage::export_profile() {
    if (busy()) {
        return;
    }
    QString source = selected_path();
    if (source.isEmpty()) {
        source = m_check_profile_path.trimmed();
    }
    if (source.isEmpty()) {
        source = m_context.dialogs().choose_open_file(
            &m_context.window_widget(),
            {u"Choose Profile to Export"_s, m_context.history().profile_picker_start_dir(QString()),
             PROFILE_FILE_FILTER});
        if (source.isEmpty()) {
            return;
        }
    }
    const std::optional<ExportDestination> destination = choose_export_destination(
        m_context, {u"Export Profile"_s, QFileInfo(source).completeBaseName() + u"_shared.json"_s,
                    PROFILE_FILE_FILTER, QString()});
    if (!destination) {
        return;
    }
    QString written;
    try {
        written = export_profile_for_sharing(source, destination->path, destination->overwrite);
    } catch (const Error& error) {
        m_context.show_error(error.message());
        return;
    }
    m_context.history().remember_profile_path(source);
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, source, true);
    finish_export(m_context, written, u"Profile exported successfully to:\n"_s + written);
}

void ProfilesPage::import_profile() {
    if (busy()) {
        return;
    }
    const QString source = m_context.dialogs().choose_open_file(
        &m_context.window_widget(),
        {u"Import Profile"_s, m_context.history().profile_picker_start_dir(m_check_profile_path),
         PROFILE_FILE_FILTER});
    if (source.isEmpty()) {
        return;
    }
    QString imported;
    try {
        const QString folder = user_profiles_dir();
        // An incoming profile whose id the library already has is refused by the import itself.
        imported = import_profile_for_sharing(source, folder).destination_path;
    } catch (const Error& error) {
        m_context.show_error(error.message());
        return;
    }
    m_check_profile_path = imported;
    m_context.history().remember_profile_path(imported);
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, imported, true);
    emit m_context.links().profile_saved(imported);
    refresh_library();
    select_path(imported);
    announce_library_change();
    m_context.dialogs().show_information(
        &m_context.window_widget(), information_request(u"Import Complete"_s, u"Import Complete"_s,
                                                        u"Profile imported successfully:\n"_s + imported));
}

void ProfilesPage::use_template_for_check() {
    if (busy()) {
        return;
    }
    const StarterProfileTemplate* item = selected_template();
    if (item == nullptr) {
        m_context.show_error(TEMPLATE_GONE);
        return;
    }
    const QString name = item->name;
    QString created;
    try {
        created = create_user_profile_from_template(item->template_id);
    } catch (const Error& error) {
        m_context.show_error(u"Unable to use starter template: "_s + error.message());
        return;
    }
    refresh_library();
    announce_library_change();
    emit m_context.links().use_profile_for_check(created);
    m_context.operations().progress().set_status(u"Starter template ready for Check Package: "_s + name);
}

void ProfilesPage::preview_template() {
    const StarterProfileTemplate* item = selected_template();
    if (item == nullptr) {
        m_context.show_error(TEMPLATE_GONE);
        return;
    }
    m_context.dialogs().show_information(&m_context.window_widget(),
                                         information_request(u"Starter Template: "_s + item->name, item->name,
                                                             template_preview_body(*item),
                                                             /*scrollable_body=*/true));
}

void ProfilesPage::customize_template() {
    if (busy()) {
        return;
    }
    const StarterProfileTemplate* item = selected_template();
    if (item == nullptr) {
        m_context.show_error(TEMPLATE_GONE);
        return;
    }
    ProfileEditorOptions options;
    options.profile = item->profile;
    options.profile->created_utc.reset();
    options.profile->modified_utc.reset();
    options.origin_label = u"Starter template: "_s + item->name;
    try {
        open_editor(EditorMode::GuidedCustomize, std::move(options), {}, GuidedStart{item->template_id, 1});
    } catch (const std::exception&) {
        log_exception(u"Starter template editor could not be opened"_s, u"new_profile_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
}

void ProfilesPage::browse_starter_templates() {
    if (busy()) {
        return;
    }
    m_tabs->setCurrentIndex(1);
    customize_template();
}

// ---------------------------------------------------------------------------------------------------------
// Editors

void ProfilesPage::flush_deferred_deletes() {
    log_info(u"Deferred deletions flush started"_s, u"profile_editor_deferred_delete_flush_started"_s);
    if (QCoreApplication::instance() == nullptr) {
        log_info(u"Deferred deletions flush skipped"_s, u"profile_editor_deferred_delete_flush_skipped"_s);
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    log_info(u"Deferred deletions flushed"_s, u"profile_editor_deferred_delete_flush_completed"_s);
}

ProfileEditorDialog* ProfilesPage::construct_editor(EditorMode mode, ProfileEditorOptions options,
                                                    const GuidedStart& guided) {
    if (mode != EditorMode::GuidedCreation && mode != EditorMode::GuidedCustomize) {
        return new ProfileEditorDialog(std::move(options), &m_context.window_widget());
    }
    GuidedProfileOptions start;
    start.templates = m_templates;
    start.profile = std::move(options.profile);
    start.template_id = guided.template_id;
    start.origin_label = options.origin_label;
    start.initial_step = guided.step;
    start.dialog_number = options.dialog_number;
    return new GuidedProfileDialog(std::move(start), &m_context.window_widget());
}

ProfileEditorDialog* ProfilesPage::open_editor(EditorMode mode, ProfileEditorOptions options,
                                               const QString& name_override, const GuidedStart& guided) {
    update_current_operation(u"Profile Editor"_s);
    const int number = ++m_editor_counter;
    ProfileEditorDialog* dialog = nullptr;
    try {
        flush_deferred_deletes();
        options.dialog_number = number;
        const QString origin = options.origin_label;
        dialog = construct_editor(mode, std::move(options), guided);
        const LogFields id{{u"dialog_id"_s, number}};
        log_info(u"Profile editor dialog created"_s, u"profile_editor_dialog_created"_s, id);
        dialog->set_dialog_responder(&m_context.dialogs());
        dialog->set_show_guidance(m_context.guidance().enabled());
        if (!origin.isEmpty()) {
            dialog->set_origin_label(origin);
        }
        if (!name_override.isEmpty()) {
            // The copy starts with a new name, so it starts with unsaved changes.
            if (auto* name_edit = dialog->findChild<QLineEdit*>(u"profileNameEdit"_s)) {
                name_edit->setText(name_override);
            }
        }
        connect(dialog, &ProfileEditorDialog::profile_saved, this, &ProfilesPage::on_profile_saved);
        connect(dialog, &ProfileEditorDialog::profile_test_requested, this,
                [this, dialog](const PackageProfile& profile) { on_editor_test_requested(dialog, profile); });
        connect(dialog, &QDialog::finished, this, [number](int result) {
            log_info(u"Profile editor dialog finished"_s, u"profile_editor_dialog_finished"_s,
                     {{u"dialog_id"_s, number}, {u"result_code"_s, result}});
        });
        connect(dialog, &QDialog::accepted, this, [number] {
            log_info(u"Profile editor dialog accepted"_s, u"profile_editor_dialog_accepted"_s,
                     {{u"dialog_id"_s, number}});
        });
        connect(dialog, &QDialog::rejected, this, [number] {
            log_info(u"Profile editor dialog rejected"_s, u"profile_editor_dialog_rejected"_s,
                     {{u"dialog_id"_s, number}});
        });
        connect(dialog, &QObject::destroyed, this, [this, number] {
            log_info(u"Profile editor destroyed"_s, u"profile_editor_destroyed_signal_received"_s,
                     {{u"dialog_id"_s, number}});
            if (m_active_editor_number == number) {
                m_active_editor_number.reset();
                log_info(u"Profile editor reference cleared"_s, u"profile_editor_dialog_reference_cleared"_s,
                         {{u"dialog_id"_s, number}});
            }
        });
        m_active_editor = dialog;
        m_active_editor_number = number;
        log_info(u"Profile editor opened"_s, u"profile_editor_opened"_s,
                 {{u"mode"_s, mode_text(static_cast<int>(mode))}});
        // Modal to the window, but through the window's own event loop rather than a nested one; the rest of
        // the lifecycle runs when it finishes.
        connect(dialog, &QDialog::finished, this, [this, dialog, number](int result) {
            log_info(u"Profile editor returned"_s, u"profile_editor_dialog_exec_returned"_s,
                     {{u"dialog_id"_s, number}, {u"result_code"_s, result}});
            dispose_editor(dialog, number);
        });
        log_info(u"Profile editor shown"_s, u"profile_editor_dialog_exec_entered"_s, id);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    } catch (...) {
        if (dialog != nullptr) {
            dispose_editor(dialog, number);
        }
        update_current_operation(u"None"_s);
        throw;
    }
    update_current_operation(u"None"_s);
    emit editor_opened(dialog);
    return dialog;
}

void ProfilesPage::dispose_editor(ProfileEditorDialog* dialog, int number) {
    if (m_active_editor_number == number) {
        m_active_editor = nullptr;
        m_active_editor_number.reset();
        log_info(u"Profile editor reference cleared"_s, u"profile_editor_dialog_reference_cleared"_s,
                 {{u"dialog_id"_s, number}});
    }
    log_info(u"Profile editor dispose started"_s, u"profile_editor_dispose_started"_s,
             {{u"dialog_id"_s, number}});
    QPointer<ProfileEditorDialog> alive(dialog);
    log_info(u"Profile editor validity checked"_s, u"profile_editor_dispose_validity_checked"_s,
             {{u"dialog_id"_s, number}, {u"dialog_alive"_s, !alive.isNull()}});
    if (alive) {
        alive->disconnect(this);
        log_info(u"Profile editor deletion scheduled"_s, u"profile_editor_delete_later_started"_s,
                 {{u"dialog_id"_s, number}});
        alive->deleteLater();
        log_info(u"Profile editor deletion requested"_s, u"profile_editor_delete_later_completed"_s,
                 {{u"dialog_id"_s, number}});
        // Deleted at the next turn of the event loop: this runs inside the dialog's own finished signal.
    }
    log_info(u"Profile editor references"_s, u"profile_editor_dispose_reference_state"_s,
             {{u"dialog_id"_s, number}, {u"active_dialog_id"_s, m_active_editor_number.value_or(-1)}});
    m_edit_in_progress = false;
}

void ProfilesPage::on_profile_saved(const QString& path) {
    m_check_profile_path = path;
    m_context.history().remember_profile_path(path);
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, path, true);
    emit m_context.links().profile_saved(path);
    refresh_library();
    select_path(path);
    announce_library_change();
}

// ---------------------------------------------------------------------------------------------------------
// Fitting

void ProfilesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_page();
}

void ProfilesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_page();
}

void ProfilesPage::fit_page() {
    const bool narrow = window()->width() < WIDE_LAYOUT_WIDTH;
    const int viewport_width = m_scroll->viewport()->width();
    const int available = std::max(340, viewport_width - 54);
    // Full width when narrow, inside the page margins so the page never scrolls sideways.
    m_search->setMinimumWidth(narrow ? std::max(220, available) : 340);

    const bool changed = narrow != m_narrow || !m_fitted_once;
    m_narrow = narrow;
    m_splitter->setOrientation(narrow ? Qt::Vertical : Qt::Horizontal);
    if (narrow) {
        m_list_panel->setMaximumHeight(220);
        m_list_panel->setMinimumWidth(0);
        m_details_card->setMinimumWidth(0);
    } else {
        m_list_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_list_panel->setMinimumWidth(200);
        m_details_card->setMinimumWidth(260);
    }
    if (changed) {
        if (narrow) {
            const int list = std::clamp(static_cast<int>(m_scroll->viewport()->height() * 0.3), 150, 220);
            m_splitter->setSizes({list, std::max(160, m_scroll->viewport()->height() - list)});
        } else {
            const int basis = std::max(available, m_splitter->width());
            const int list = std::max(260, basis * 35 / 100);
            m_splitter->setSizes({list, std::max(160, basis - list)});
        }
        m_fitted_once = true;
    }

    m_template_splitter->setOrientation(narrow ? Qt::Vertical : Qt::Horizontal);
    m_template_stack->setMaximumHeight(narrow ? 190 : QWIDGETSIZE_MAX);
    m_template_table->setMaximumHeight(narrow ? 190 : QWIDGETSIZE_MAX);
    m_template_table->setColumnHidden(1, narrow);
    m_template_table->setColumnHidden(2, true);
    m_template_table->setColumnHidden(3, true);
    if (!narrow) {
        m_template_table->setColumnWidth(0, std::max(140, m_template_table->viewport()->width() * 4 / 10));
    }
    m_template_table->resizeRowsToContents();
    schedule_remeasure();
}

void ProfilesPage::schedule_remeasure() {
    if (m_remeasure_pending) {
        return;
    }
    m_remeasure_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_remeasure_pending = false;
        remeasure_items();
    });
}

void ProfilesPage::remeasure_items() {
    const int width = m_list->viewport()->width();
    const QString font = m_list->font().toString();
    if (m_entries.empty() || width <= 0 || (width == m_measured_width && font == m_measured_font)) {
        return;
    }
    m_measured_width = width;
    m_measured_font = font;
    const QFontMetrics metrics(m_list->font());
    const int text_width = std::max(40, width - 42);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const QRect bounds = metrics.boundingRect(QRect(0, 0, text_width, 100000),
                                                  Qt::TextWordWrap | Qt::AlignLeft, item->text());
        const int height = std::max(bounds.height(), m_list->iconSize().height()) + 24;
        item->setSizeHint(QSize(width - 2, height));
    }
}

} // namespace norvale

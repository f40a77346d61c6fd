/*
 * Runs the profile editor dialog. It holds a header, name and details rows, a collapsible
 * enabled-checks summary, a category list beside a scrolling rule area that holds one category
 * page at a time, and test, save and cancel actions. load_profile pushes a PackageProfile into the
 * controls while m_populating suppresses dirty tracking. Later edits reach _mark_dirty, which
 * updates the title, status, summaries and test staleness. Saving runs in a fixed order: build a
 * validated profile from the controls, have the user confirm the exact destination, then write
 * only to that confirmed path. Layout refits and scrolling are deferred through zero-interval
 * single-shot timers. Every question and message goes through a replaceable DialogResponder.
 */
#include "ui/profiles/editor/profile_editor_dialog.h"

#include "diagnostics/customer_storage.h"
#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "support/path_resolution.h"
#include "support/text.h"
#include "ui/help/action_dialog.h"
#include "ui/profiles/editor/duplicates_editor.h"
#include "ui/profiles/editor/extensions_editor.h"
#include "ui/profiles/editor/file_counts_editor.h"
#include "ui/profiles/editor/file_names_editor.h"
#include "ui/profiles/editor/numbered_series_editor.h"
#include "ui/profiles/editor/portable_names_editor.h"
#include "ui/profiles/editor/required_paths_editor.h"
#include "ui/profiles/editor/rule_category_controls.h"
#include "ui/profiles/editor/size_limits_editor.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/screen_fit.h"
#include "ui/theme/theme.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

// The index in this table is the category index everywhere: list rows, build_category_pages order,
// m_categories and m_page_min_widths. Each entry holds the list name, the section header and the
// help text.
const std::array<RuleCategory, 8> CATEGORY_HELP_TEXT{{
    {u"Required Content", u"Required files and folders",
     u"Enter literal paths relative to the checked folder, such as README.txt or Documents/README.txt. "
     u"Patterns and wildcards are not supported."},
    {u"File Counts", u"File counts",
     u"Counts files in the checked folder and all nested folders; directories are not counted. Only enabled "
     u"minimum or maximum limits run. Disabled values are retained."},
    {u"Extensions", u"Allowed / blocked extensions",
     u"Enter an extension such as .pdf or pdf. Matching is case-insensitive by default. A mismatch is "
     u"reported as a finding; files are not skipped from scanning. Disabled rules retain their entries."},
    {u"File Size", u"File sizes",
     u"Minimum and maximum sizes apply to each file, not the package total. KB, MB, and GB use powers of "
     u"1024."},
    {u"Filename Rules", u"Filename rules",
     u"Prefix, suffix, version, and date checks use the filename before its extension. The advanced name "
     u"regex matches the complete filename, including its extension."},
    {u"Numbered Sequence", u"Numbered sequences",
     u"Checks for each numbered filename in the configured range, optionally inside a relative subfolder. "
     u"The preview shows names only; it does not check a folder."},
    {u"Duplicate and Empty Files", u"Identical and empty files",
     u"Find files with identical contents, even when their names differ, and files of 0 bytes. The "
     u"read-chunk setting is advanced; most users should leave it unchanged."},
    {u"Portable Names", u"Names for other systems",
     u"Choose the systems the package will reach. Each finding says which of them would refuse or merge "
     u"the name; names are compared with case and accents as those systems compare them."},
}};

namespace {

// QPlainTextEdit drops blocks from the top once the purpose passes this many lines.
constexpr int PURPOSE_MAX_LINES = 200;
// The category list is never narrower than this, whatever its names.
constexpr int MINIMUM_CATEGORY_LIST_WIDTH = 150;

// _set_dirty appends " *" to this title while there are unsaved changes.
const QString WINDOW_TITLE = u"Profile Editor"_s;
// Shown by _mark_dirty when an edit follows a completed test.
const QString DIRTY_TEST_TEXT = u"Profile values changed after Test Profile completed. The earlier result is "
                                u"stale; run Test Profile again."_s;

// A function-local static, created on first use and shared by every editor that has no responder
// of its own.
DialogResponder& real_dialogs() {
    static WidgetDialogResponder responder;
    return responder;
}

// Turns the char16_t texts of the category table into QString.
QString qs(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The editor's additions to the profile dialogs' sheet.
const QString EDITOR_SHEET = uR"(
#editorTitle { font-size: 24px; font-weight: 700; color: @primary_text@; }
#editorContextBadge { background: @profile_cyan@; border: 1px solid @cyan_highlight_border@; border-radius: 8px; color: @on_cyan_text@;
    font-size: 12px; font-weight: 700; padding: 5px 10px; }
#editorSaveStatus, #editorTestStatus { color: @muted_text@; font-size: 12px; }
#enabledChecksSummary { color: @secondary_text@; font-size: 12px; }
QLabel#fieldLabel { color: @primary_text@; font-weight: 600; }
#categoryHelpText { color: @dialog_question_text@; font-size: 13px; }
QGroupBox { background: @panel_background@; border: 1px solid @subtle_border@; border-radius: 10px;
    margin-top: 11px; padding-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: @group_title_text@; font-weight: 600; }
QLabel { color: @editor_label_text@; background: transparent; }
QLineEdit, QPlainTextEdit, QSpinBox, QComboBox { background: @text_box_background@; border: 1px solid @editor_input_border@;
    border-radius: 7px; color: @editor_input_text@; padding: 8px; }
QListWidget#ruleCategories { background: @category_list_background@; border: 1px solid @category_list_border@; border-radius: 10px;
    outline: 0; }
QListWidget#ruleCategories::item { margin: 3px 6px; padding: 10px 11px; border-radius: 8px; color: @category_item_text@; }
QListWidget#ruleCategories::item:selected { background: @profile_cyan@; color: @on_cyan_text@; font-weight: 700; }
QListWidget { background: @editor_list_background@; border: 1px solid @editor_list_border@; border-radius: 8px; }
QListWidget::item { padding: 6px; border-bottom: 1px solid @list_row_divider@; }
QListWidget::item:selected { background: @list_selected_background@; }
QStackedWidget#rulePageStack { background: @dialog_content_background@; border: 1px solid @dialog_content_border@; }
QScrollArea#ruleContentScroll { background: @dialog_content_background@; border: 1px solid @subtle_border@; }
QWidget#ruleScrollHost { background: @dialog_content_background@; }
QPushButton { background: @secondary_button_background@; border: 1px solid @secondary_button_border@; border-radius: 8px; color: @editor_button_text@;
    min-height: 38px; padding: 8px 12px; }
QPushButton[compact="true"] { min-height: 26px; padding: 3px 7px; border-radius: 6px; font-size: 12px; }
QPushButton[role="primary"] { background: @profile_cyan@; border-color: @cyan_highlight_border@; color: @on_cyan_text@; font-weight: 600; }
QPushButton[role="primary"]:hover { background: @editor_primary_hover@; }
QPushButton[role="danger"] { background: @danger_button_background@; border-color: @danger_button_border@; color: @danger_button_text@; }
QPushButton[role="danger"]:hover { background: @danger_button_hover@; }
QPushButton:disabled { color: @disabled_button_text@; border-color: @disabled_button_border@; }
QPushButton#categorySectionToggle { background: transparent; border: none; min-height: 30px; padding: 2px 0;
    text-align: left; font-size: 18px; font-weight: 600; color: @primary_text@; }
QToolButton { background: @control_background@; border: 1px solid @control_border@; border-radius: 7px; min-height: 30px;
    padding: 4px 8px; text-align: left; }
QCheckBox { color: @editor_check_text@; spacing: 8px; }
)"_s;

// The shared profile-dialog sheet comes first and the editor's additions follow it.
QString editor_style_sheet() {
    return profile_dialog_stylesheet() + themed_sheet(EDITOR_SHEET);
}

// Uses heightForWidth when the widget supports it and returns a real height, such as a
// word-wrapped label. Otherwise it uses the size hint. Either way the result is never below the
// minimum size hint's height.
int widget_height_for(const QWidget* widget, int width) {
    if (widget->hasHeightForWidth()) {
        const int height = widget->heightForWidth(width);
        // A negative height means the widget gives no height for this width, so the size hint is
        // used instead.
        if (height >= 0) {
            return std::max(height, widget->minimumSizeHint().height());
        }
    }
    return std::max(widget->sizeHint().height(), widget->minimumSizeHint().height());
}

// Paths shown in questions and tooltips use the platform's separators.
QString display_path(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A relative path is resolved against the current directory, and "." and ".." parts are removed.
// For example, "a/../b.json" becomes the current directory joined with "b.json". Paths that name
// the same file therefore compare equal in write_confirmed.
QString absolute_clean_path(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Turns a name into an ID candidate. For example, "  My Profile (v2)!  " becomes "my profile
// (v2)!", then "my-profile-v2-", and finally "my-profile-v2". The result can be empty when the
// name has no ASCII letters, digits, dots, underscores or hyphens.
QString slugify_profile_name(const QString& name) {
    static const QRegularExpression outside(u"[^a-z0-9._-]+"_s);
    static const QRegularExpression hyphens(u"-{2,}"_s);
    static const QRegularExpression ends(u"^[-._]+|[-._]+$"_s);
    QString slug = name.trimmed().toLower();
    // Each run of other characters, including spaces and non-ASCII letters, becomes one hyphen.
    slug.replace(outside, u"-"_s);
    // Collapses hyphen runs that came from the name itself. For example, "a - b" first becomes
    // "a---b" and then "a-b".
    slug.replace(hyphens, u"-"_s);
    // Removes leading and trailing dots, underscores and hyphens, so "-x." becomes "x".
    slug.replace(ends, QString());
    // A non-empty slug that is_valid_profile_id rejects is cut to its first 128 characters.
    if (!slug.isEmpty() && !is_valid_profile_id(slug)) {
        slug = slug.left(128);
    }
    return slug;
}

// The timers are created before build_ui, because building the UI already calls schedule_refit
// through disclosures and the first select_category.
ProfileEditorDialog::ProfileEditorDialog(ProfileEditorOptions options, QWidget* parent)
    : QDialog(parent) {
    // Registers the type so PackageProfile values can travel in queued signal connections and
    // QVariant.
    qRegisterMetaType<norvale::PackageProfile>();

    // A zero-interval single-shot timer runs after the current event has been handled. Repeated
    // start() calls before then collapse into one refit.
    m_refit_timer = new QTimer(this);
    m_refit_timer->setSingleShot(true);
    m_refit_timer->setInterval(0);
    connect(m_refit_timer, &QTimer::timeout, this, &ProfileEditorDialog::refit_rule_area);
    m_scroll_timer = new QTimer(this);
    m_scroll_timer->setSingleShot(true);
    m_scroll_timer->setInterval(0);
    connect(m_scroll_timer, &QTimer::timeout, this, &ProfileEditorDialog::scroll_to_section);

    setWindowTitle(WINDOW_TITLE);
    if (parent != nullptr && !parent->windowIcon().isNull()) {
        setWindowIcon(parent->windowIcon());
    }
    fit_to_available_screen(this, 1000, 740, 680, 480);

    // An empty source path means the dialog creates a new profile. Logging, the mode texts and
    // saving all depend on that.
    m_source_path = options.source_path.isEmpty() ? QString() : absolute_clean_path(options.source_path);
    m_save_start_dir = options.save_start_dir;
    m_dialog_number = options.dialog_number;
    m_origin_label = options.origin_label.trimmed();
    // The variable defaults to "1", so verbose build logging is on unless it is set to 0, no, off
    // or false. Case and surrounding blanks are ignored.
    const QString verbose =
        fold_case(qEnvironmentVariable("TOLVERN_PROFILE_EDITOR_VERBOSE_BUILD_LOG", u"1"_s).trimmed());
    m_verbose_build_log =
        !(verbose == u"0"_s || verbose == u"no"_s || verbose == u"off"_s || verbose == u"false"_s);

    log_lifecycle(u"Profile editor construction started"_s, u"profile_editor_construct_started"_s);
    build_ui();
    fix_input_widths();
    // The sheet is applied before fit_category_list, because that method measures the list items
    // with the sheet's margins and padding.
    setStyleSheet(editor_style_sheet());
    fit_category_list();
    apply_responsive_margins();
    // Connected before load_profile, which relies on m_populating rather than missing connections
    // to keep loading from marking the draft dirty.
    connect_dirty_signals();
    log_lifecycle(u"Profile editor widgets created"_s, u"profile_editor_widgets_created"_s);

    log_lifecycle(u"Profile editor population started"_s, u"profile_editor_population_started"_s);
    // Without a profile, the dialog starts from ID "new-profile" and name "New Profile".
    PackageProfile profile;
    if (options.profile) {
        profile = *options.profile;
    } else {
        profile.profile_id = u"new-profile"_s;
        profile.name = u"New Profile"_s;
    }
    load_profile(profile, m_source_path);
    log_lifecycle(u"Profile editor population completed"_s, u"profile_editor_population_completed"_s);
    // Set last, so the first select_category during construction does not start the scroll timer.
    m_navigation_ready = true;
}

ProfileEditorDialog::~ProfileEditorDialog() = default;

// ---- Logging -------------------------------------------------------------------------------------------

void ProfileEditorDialog::log_lifecycle(const QString& message, const QString& event) const {
    // The dialog number is added only when one was given. Mode is "new" while no source path is
    // set and "edit" otherwise.
    LogFields fields;
    if (m_dialog_number) {
        fields.push_back({u"dialog_id"_s, *m_dialog_number});
    }
    fields.push_back({u"mode"_s, m_source_path.isEmpty() ? u"new"_s : u"edit"_s});
    log_info(message, event, std::move(fields));
}

// ---- Construction --------------------------------------------------------------------------------------

QToolButton* ProfileEditorDialog::make_disclosure(const QString& text, const QString& object_name) {
    // Opening or closing a disclosure changes the content height, so each toggle schedules a
    // refit.
    QToolButton* toggle = norvale::make_disclosure(text, object_name, this);
    connect(toggle, &QToolButton::toggled, this, &ProfileEditorDialog::schedule_refit);
    return toggle;
}

// The page order here must match CATEGORY_HELP_TEXT. The pages are created without a parent, and
// build_ui adopts them into the page stack.
std::vector<RuleCategoryEditor*> ProfileEditorDialog::build_category_pages() const {
    const BuildStepLog log_build_step(m_verbose_build_log, m_dialog_number);
    return {new RequiredPathsEditor(log_build_step),
            new FileCountsEditor,
            new ExtensionsEditor,
            new SizeLimitsEditor,
            new FileNamesEditor,
            new NumberedSeriesEditor(log_build_step),
            new DuplicatesEditor,
            new PortableNamesEditor};
}

// Builds every widget but loads no values. Titles, button texts and field contents come later,
// from load_profile and refresh_mode_texts.
void ProfileEditorDialog::build_ui() {
    m_root_layout = new QVBoxLayout(this);
    m_root_layout->setContentsMargins(18, 14, 18, 14);
    m_root_layout->setSpacing(10);

    // Header row.
    m_header_row = new QHBoxLayout;
    m_title_label = new QLabel(this);
    m_title_label->setObjectName(u"editorTitle"_s);
    m_context_badge = new QLabel(this);
    m_context_badge->setObjectName(u"editorContextBadge"_s);
    m_save_status = new QLabel(this);
    m_save_status->setObjectName(u"editorSaveStatus"_s);
    m_save_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_header_row->addWidget(m_title_label);
    m_header_row->addStretch(1);
    m_header_row->addWidget(m_context_badge);
    m_header_row->addWidget(m_save_status);
    m_root_layout->addLayout(m_header_row);

    // Name row.
    m_name_row = new QHBoxLayout;
    m_name_label = make_field_label(u"Profile name"_s, this);
    m_name_edit = new QLineEdit(this);
    m_name_edit->setObjectName(u"profileNameEdit"_s);
    m_name_edit->setAccessibleName(u"Profile name"_s);
    m_name_label->setBuddy(m_name_edit);
    m_details_toggle = make_disclosure(u"Profile details"_s, u"profileDetailsToggle"_s);
    m_details_toggle->setAccessibleName(u"Profile details, purpose and advanced metadata"_s);
    m_name_row->addWidget(m_name_label);
    m_name_row->addWidget(m_name_edit, 1);
    m_name_row->addWidget(m_details_toggle);
    m_root_layout->addLayout(m_name_row);

    // Profile details: purpose and the ID behind its own disclosure.
    m_details_panel = new QWidget(this);
    m_details_panel->setObjectName(u"profileDetailsPanel"_s);
    auto* details_layout = new QVBoxLayout(m_details_panel);
    details_layout->setContentsMargins(0, 0, 0, 0);
    details_layout->setSpacing(6);
    QLabel* purpose_label = make_field_label(u"Purpose"_s, this);
    m_purpose_edit = new QPlainTextEdit(m_details_panel);
    m_purpose_edit->setObjectName(u"profilePurposeEdit"_s);
    m_purpose_edit->setAccessibleName(u"Profile purpose"_s);
    m_purpose_edit->setPlaceholderText(u"Briefly describe what this profile is for"_s);
    m_purpose_edit->setMaximumHeight(96);
    m_purpose_edit->setMaximumBlockCount(PURPOSE_MAX_LINES);
    m_purpose_edit->setTabChangesFocus(true);
    purpose_label->setBuddy(m_purpose_edit);
    details_layout->addWidget(purpose_label);
    details_layout->addWidget(m_purpose_edit);
    m_advanced_toggle = make_disclosure(u"Profile ID and advanced metadata"_s, u"profileAdvancedToggle"_s);
    details_layout->addWidget(m_advanced_toggle, 0, Qt::AlignLeft);
    m_id_row = new QWidget(m_details_panel);
    m_id_row->setObjectName(u"profileIdRow"_s);
    auto* id_layout = new QHBoxLayout(m_id_row);
    id_layout->setContentsMargins(0, 0, 0, 0);
    QLabel* id_label = make_field_label(u"Profile ID"_s, this);
    m_id_edit = new QLineEdit(m_id_row);
    m_id_edit->setObjectName(u"profileIdEdit"_s);
    m_id_edit->setAccessibleName(u"Profile ID"_s);
    id_label->setBuddy(m_id_edit);
    m_generate_id_button = new QPushButton(u"Generate ID"_s, m_id_row);
    m_generate_id_button->setObjectName(u"generateIdButton"_s);
    m_generate_id_button->setProperty("role", u"secondary"_s);
    m_generate_id_button->setAutoDefault(false);
    id_layout->addWidget(id_label);
    id_layout->addWidget(m_id_edit, 1);
    id_layout->addWidget(m_generate_id_button);
    details_layout->addWidget(m_id_row);
    // The ID row and the details panel start hidden. Their disclosures show them through the
    // toggled connections below.
    m_id_row->setVisible(false);
    m_details_panel->setVisible(false);
    m_root_layout->addWidget(m_details_panel);
    connect(m_details_toggle, &QToolButton::toggled, m_details_panel, &QWidget::setVisible);
    connect(m_advanced_toggle, &QToolButton::toggled, m_id_row, &QWidget::setVisible);
    // Replaces the ID with _slugify applied to the current name. Editing the ID field then marks
    // the draft dirty like any other edit.
    connect(m_generate_id_button, &QPushButton::clicked, this, [this] {
        const QString slug = _slugify(m_name_edit->text());
        // When the name gives an empty slug, the user is told to enter a name first and the ID is
        // left unchanged.
        if (slug.isEmpty()) {
            _dialogs().show_information(
                this, information_request(u"Cannot Generate ID"_s, u"Cannot Generate ID"_s,
                                          u"Enter a profile name before generating an ID."_s));
            return;
        }
        m_id_edit->setText(slug);
    });

    // Enabled checks.
    m_enabled_checks_toggle = make_disclosure(u"Review enabled checks"_s, u"enabledChecksToggle"_s);
    m_root_layout->addWidget(m_enabled_checks_toggle, 0, Qt::AlignLeft);
    m_enabled_checks_summary = new QLabel(this);
    m_enabled_checks_summary->setObjectName(u"enabledChecksSummary"_s);
    m_enabled_checks_summary->setWordWrap(true);
    m_enabled_checks_summary->setTextFormat(Qt::PlainText);
    m_enabled_checks_summary->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                      Qt::TextSelectableByKeyboard);
    m_enabled_checks_summary->setAccessibleName(u"Enabled checks summary"_s);
    m_enabled_checks_summary->setVisible(false);
    m_root_layout->addWidget(m_enabled_checks_summary);
    connect(m_enabled_checks_toggle, &QToolButton::toggled, m_enabled_checks_summary, &QWidget::setVisible);

    // Rules shell: categories beside the rule area.
    m_rules_shell = new QWidget(this);
    m_rules_shell->setObjectName(u"rulesShell"_s);
    auto* shell_layout = new QHBoxLayout(m_rules_shell);
    shell_layout->setContentsMargins(0, 0, 0, 0);
    shell_layout->setSpacing(10);
    m_category_list = new QListWidget(m_rules_shell);
    m_category_list->setObjectName(u"ruleCategories"_s);
    m_category_list->setAccessibleName(u"Profile rule categories"_s);
    m_category_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const RuleCategory& category : CATEGORY_HELP_TEXT) {
        auto* item = new QListWidgetItem(qs(category.name), m_category_list);
        item->setToolTip(qs(category.name));
    }
    shell_layout->addWidget(m_category_list);

    m_rule_scroll = new QScrollArea(m_rules_shell);
    m_rule_scroll->setObjectName(u"ruleContentScroll"_s);
    m_rule_scroll->setMinimumHeight(100);
    m_rule_scroll->setWidgetResizable(true);
    // The host is created without a parent. setWidget then makes it a child of the scroll area.
    m_scroll_host = new QWidget;
    m_scroll_host->setObjectName(u"ruleScrollHost"_s);
    auto* host_layout = new QVBoxLayout(m_scroll_host);
    host_layout->setContentsMargins(14, 12, 14, 12);
    host_layout->setSpacing(8);
    m_section_header = new QPushButton(m_scroll_host);
    m_section_header->setObjectName(u"categorySectionToggle"_s);
    m_section_header->setFlat(true);
    m_section_header->setCheckable(false);
    m_section_header->setFocusPolicy(Qt::NoFocus);
    m_section_header->setAutoDefault(false);
    m_section_summary = new QLabel(m_scroll_host);
    m_section_summary->setObjectName(u"helperText"_s);
    m_section_summary->setWordWrap(true);
    m_section_summary->setTextFormat(Qt::PlainText);
    m_category_help = new QLabel(m_scroll_host);
    m_category_help->setObjectName(u"categoryHelpText"_s);
    m_category_help->setWordWrap(true);
    m_category_help->setTextFormat(Qt::PlainText);
    m_page_stack = new QStackedWidget(m_scroll_host);
    m_page_stack->setObjectName(u"rulePageStack"_s);
    host_layout->addWidget(m_section_header);
    host_layout->addWidget(m_section_summary);
    host_layout->addWidget(m_category_help);
    host_layout->addWidget(m_page_stack);
    // The stretch is a layout item without a widget, so refit_rule_area skips it when adding up
    // heights.
    host_layout->addStretch(1);
    m_rule_scroll->setWidget(m_scroll_host);
    shell_layout->addWidget(m_rule_scroll, 1);
    m_root_layout->addWidget(m_rules_shell, 1);

    m_categories = build_category_pages();
    // One empty cache slot per page. refit_rule_area fills each slot the first time its page is
    // refitted.
    m_page_min_widths.assign(m_categories.size(), std::nullopt);
    for (RuleCategoryEditor* page : m_categories) {
        // Pages wait outside the stack, so that neither its size nor its height for a width counts them.
        page->setParent(m_page_stack);
        page->hide();
        // With a Maximum vertical policy, the page never grows taller than its hint.
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
            // WrapLongRows is the starting wrap policy. refit_rule_area switches to WrapAllRows
            // while the viewport is too narrow.
            form->setRowWrapPolicy(QFormLayout::WrapLongRows);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Connected before setCurrentRow(0), so selecting row 0 runs select_category and places page 0
    // in the stack.
    connect(m_category_list, &QListWidget::currentRowChanged, this, &ProfileEditorDialog::select_category);
    m_category_list->setCurrentRow(0);

    // Test status and actions.
    m_test_status = new QLabel(this);
    m_test_status->setObjectName(u"editorTestStatus"_s);
    m_test_status->setWordWrap(true);
    m_test_status->setVisible(false);
    m_root_layout->addWidget(m_test_status);

    m_action_row = new QHBoxLayout;
    m_action_row->addStretch(1);
    m_test_button = new QPushButton(u"Test this Profile"_s, this);
    m_test_button->setObjectName(u"testProfileButton"_s);
    m_test_button->setProperty("role", u"secondary"_s);
    m_test_button->setAccessibleName(u"Test this profile without saving"_s);
    m_test_button->setToolTip(u"Run a one-time folder check with the current values without saving them."_s);
    m_test_button->setAutoDefault(false);
    m_save_button = new QPushButton(this);
    m_save_button->setObjectName(u"saveProfileButton"_s);
    m_save_button->setProperty("role", u"primary"_s);
    // Save is the default button, so Enter saves. The other buttons turn auto-default off so they
    // never take that role.
    m_save_button->setDefault(true);
    m_save_as_button = new QPushButton(this);
    m_save_as_button->setObjectName(u"saveProfileAsButton"_s);
    m_save_as_button->setProperty("role", u"secondary"_s);
    m_save_as_button->setAutoDefault(false);
    m_cancel_button = new QPushButton(u"Cancel editing"_s, this);
    m_cancel_button->setObjectName(u"cancelEditingButton"_s);
    m_cancel_button->setProperty("role", u"secondary"_s);
    m_cancel_button->setToolTip(
        u"Close the editor. If changes are unsaved, choose whether to save, discard, or keep editing."_s);
    m_cancel_button->setAutoDefault(false);
    m_action_row->addWidget(m_test_button);
    m_action_row->addWidget(m_save_button);
    m_action_row->addWidget(m_save_as_button);
    m_action_row->addWidget(m_cancel_button);
    m_root_layout->addLayout(m_action_row);

    // Connecting to the virtual member means a subclass override runs when Test is clicked.
    connect(m_test_button, &QPushButton::clicked, this, &ProfileEditorDialog::_request_profile_test);
    connect(m_save_button, &QPushButton::clicked, this, [this] { save_current(); });
    connect(m_save_as_button, &QPushButton::clicked, this, [this] { save_as_current(); });
    // Cancel goes through the overridden reject, which asks about unsaved changes.
    connect(m_cancel_button, &QPushButton::clicked, this, &ProfileEditorDialog::reject);
}

void ProfileEditorDialog::fix_input_widths() {
    for (RuleCategoryEditor* category : m_categories) {
        category->fix_input_widths();
    }
}

void ProfileEditorDialog::connect_dirty_signals() {
    // Calls the virtual _mark_dirty, so subclass overrides see every edit.
    const auto dirty = [this] {
        _mark_dirty();
    };
    for (RuleCategoryEditor* category : m_categories) {
        connect(category, &RuleCategoryEditor::changed, this, dirty);
        connect(category, &RuleCategoryEditor::refit_requested, this, &ProfileEditorDialog::schedule_refit);
    }
    connect(m_name_edit, &QLineEdit::textChanged, this, dirty);
    connect(m_id_edit, &QLineEdit::textChanged, this, dirty);
    connect(m_purpose_edit, &QPlainTextEdit::textChanged, this, dirty);
}

// ---- Loading -------------------------------------------------------------------------------------------

void ProfileEditorDialog::load_profile_from_path(const QString& path) {
    // The path stored is the absolute, cleaned form, and the dialog switches to edit mode for that
    // file.
    const PackageProfile profile = norvale::load_profile(path);
    load_profile(profile, absolute_clean_path(path));
}

// Loading fills every control while m_populating suppresses dirty tracking. It then clears the
// dirty state and recomputes everything derived from the values.
void ProfileEditorDialog::load_profile(const PackageProfile& profile, const QString& source_path) {
    struct Resume {
        bool& flag;
        ~Resume() { flag = false; }
    };
    // The guard's destructor sets the flag back to false even if a page's load throws. Unlike
    // _run_untracked, it does not restore an earlier value.
    m_populating = true;
    const Resume resume{m_populating};

    // An empty argument keeps the current source path. The constructor passes m_source_path
    // itself.
    if (!source_path.isEmpty()) {
        m_source_path = absolute_clean_path(source_path);
    }
    m_created_utc = profile.created_utc;
    m_modified_utc = profile.modified_utc;
    // The content type has no control. It is kept here and copied back into the rules that
    // rules_from_categories and draft_rules build.
    m_content_type = profile.rules.content_type;

    m_name_edit->setText(profile.name);
    m_id_edit->setText(profile.profile_id);
    m_purpose_edit->setPlainText(profile.description.value_or(QString()));

    for (RuleCategoryEditor* category : m_categories) {
        category->load(profile.rules);
    }

    // Clears the dirty state before the refreshes, and mode texts read it. enabled states and
    // previews follow the freshly loaded values.
    _set_dirty(false);
    refresh_enabled_states();
    refresh_previews();
    refresh_mode_texts();
    refresh_enabled_checks_summary();
    refresh_section_summary();
    schedule_refit();
}

// ---- The rules of the categories -----------------------------------------------------------------------

ProfileRules ProfileEditorDialog::rules_from_categories() const {
    // Each page writes its own part of the rules in category order. A page's write may throw
    // ProfileValidationError, as the portable-names page does when no target is chosen.
    ProfileRules rules;
    rules.content_type = m_content_type;
    for (const RuleCategoryEditor* category : m_categories) {
        category->write(rules);
    }
    return rules;
}

// Uses write_draft, which does not reject incomplete values. The section summary can therefore
// describe a page that would still fail on save.
ProfileRules ProfileEditorDialog::draft_rules() const {
    ProfileRules rules;
    rules.content_type = m_content_type;
    for (const RuleCategoryEditor* category : m_categories) {
        category->write_draft(rules);
    }
    return rules;
}

// The name is checked first, then an empty ID, then the ID's form, then each page's rules, and
// finally the whole profile through validated_profile. The first failure throws.
PackageProfile ProfileEditorDialog::_build_validated_profile() const {
    const QString name = m_name_edit->text().trimmed();
    if (name.isEmpty()) {
        throw ProfileValidationError(u"Missing profile name."_s);
    }
    const QString id = m_id_edit->text().trimmed();
    if (id.isEmpty()) {
        throw ProfileValidationError(u"Profile ID is required."_s);
    }
    if (!is_valid_profile_id(id)) {
        throw ProfileValidationError(
            u"Invalid profile ID. Use letters, numbers, dot, underscore, or hyphen; max length 128."_s);
    }
    // Creation and modification times are carried over from the loaded profile unchanged. The
    // schema version is always the current one.
    PackageProfile profile;
    profile.schema_version = SCHEMA_VERSION;
    profile.profile_id = id;
    profile.name = name;
    profile.description = trimmed_or_absent(m_purpose_edit->toPlainText());
    profile.rules = rules_from_categories();
    profile.created_utc = m_created_utc;
    profile.modified_utc = m_modified_utc;
    return validated_profile(profile);
}

// ---- Dirty state and refreshing ------------------------------------------------------------------------

void ProfileEditorDialog::_set_dirty(bool dirty) {
    // The status text depends on both the dirty flag and the mode, which is why refresh_mode_texts
    // calls this again.
    m_dirty = dirty;
    setWindowTitle(dirty ? WINDOW_TITLE + u" *"_s : WINDOW_TITLE);
    if (dirty) {
        m_save_status->setText(u"Unsaved changes"_s);
    } else {
        // A clean new profile reads "Not saved yet". A clean profile that has a file reads "All
        // changes saved".
        m_save_status->setText(m_source_path.isEmpty() ? u"Not saved yet"_s : u"All changes saved"_s);
    }
}

QString ProfileEditorDialog::_category_help_text(int category) const {
    // at() throws for an index outside the eight categories.
    return qs(CATEGORY_HELP_TEXT.at(static_cast<std::size_t>(category)).help_text);
}

// Runs change with dirty tracking suppressed. The earlier flag is restored afterwards, also on
// throw, so nesting inside load_profile keeps the suppression.
void ProfileEditorDialog::_run_untracked(const std::function<void()>& change) {
    const bool was_populating = std::exchange(m_populating, true);
    struct Resume {
        bool& flag;
        bool value;
        ~Resume() { flag = value; }
    };
    const Resume resume{m_populating, was_populating};
    change();
}

void ProfileEditorDialog::_mark_dirty() {
    // Programmatic fills, from load_profile or _run_untracked, do not count as edits.
    if (m_populating) {
        return;
    }
    _set_dirty(true);
    refresh_enabled_states();
    refresh_enabled_checks_summary();
    refresh_section_summary();
    // Only a completed test turns stale. Clearing the flag means the stale message is set once per
    // completed test.
    if (m_test_completed) {
        m_test_completed = false;
        m_test_status->setText(DIRTY_TEST_TEXT);
        m_test_status->setVisible(true);
    }
}

void ProfileEditorDialog::refresh_enabled_states() {
    for (RuleCategoryEditor* category : m_categories) {
        category->refresh_enabled_states();
    }
}

void ProfileEditorDialog::refresh_previews() {
    for (RuleCategoryEditor* category : m_categories) {
        category->refresh_previews();
    }
}

// The mode follows m_source_path, so a first successful save into a new file switches the texts to
// edit mode.
void ProfileEditorDialog::refresh_mode_texts() {
    const bool editing = !m_source_path.isEmpty();
    m_title_label->setText(editing ? u"Edit profile"_s : u"Create profile"_s);
    if (editing) {
        m_save_button->setText(u"Save changes"_s);
        m_save_button->setAccessibleName(u"Save profile changes"_s);
        m_save_button->setToolTip(u"Save changes to this profile after confirming the exact destination."_s);
        m_save_as_button->setText(u"Save as a copy"_s);
        m_save_as_button->setAccessibleName(u"Save a separate copy of this profile"_s);
        m_save_as_button->setToolTip(
            u"Create a separate profile file; the current profile stays unchanged."_s);
        m_context_badge->setText(u"Saved profile"_s);
        m_context_badge->setToolTip(u"Saved JSON profile: "_s + display_path(m_source_path));
    } else {
        m_save_button->setText(u"Save profile"_s);
        m_save_button->setAccessibleName(u"Save profile"_s);
        m_save_button->setToolTip(u"Choose and confirm a destination for this profile."_s);
        m_save_as_button->setText(u"Choose another save location"_s);
        m_save_as_button->setAccessibleName(u"Choose another profile save location"_s);
        m_save_as_button->setToolTip(u"Save this profile to a separately chosen file."_s);
        const QString badge = m_origin_label.isEmpty() ? u"New profile"_s : m_origin_label;
        m_context_badge->setText(badge);
        m_context_badge->setToolTip(badge);
    }
    // The details panel opens for a new profile and closes when editing. It follows through the
    // toggle's toggled connection.
    m_details_toggle->setChecked(!editing);
    // Recomputes the status text for the current mode without changing the flag.
    _set_dirty(m_dirty);
}

// Uses the fully validated profile, so any ProfileError while building it replaces the list with
// the "unavailable" text.
void ProfileEditorDialog::refresh_enabled_checks_summary() {
    try {
        const PackageProfile profile = _build_validated_profile();
        m_enabled_checks_summary->setText(u"Enabled checks in this profile:\n"_s +
                                          profile_rules_summary(profile.rules));
    } catch (const ProfileError&) {
        m_enabled_checks_summary->setText(
            u"Checks that will run: unavailable until the current profile values are valid."_s);
    }
}

void ProfileEditorDialog::refresh_section_summary() {
    const int category = m_current_category;
    // Does nothing before the first category is selected.
    if (category < 0 || m_categories.empty()) {
        return;
    }
    m_section_summary->setText(
        u"Configured: "_s + m_categories.at(static_cast<std::size_t>(category))->summary_text(draft_rules()));
}

// ---- Category navigation and fitting -------------------------------------------------------------------

void ProfileEditorDialog::select_category(int index) {
    // Indexes outside the table are ignored, including the -1 the list reports when it has no
    // current row.
    if (index < 0 || index >= static_cast<int>(CATEGORY_HELP_TEXT.size())) {
        return;
    }
    QWidget* page = m_categories.at(static_cast<std::size_t>(index));
    // Only the current page is in the stack. removeWidget hides the previous page without deleting
    // it, and the stack's size then reflects the current page alone.
    if (index != m_current_category) {
        if (m_current_category >= 0) {
            m_page_stack->removeWidget(m_categories.at(static_cast<std::size_t>(m_current_category)));
        }
        m_page_stack->addWidget(page);
        m_page_stack->setCurrentWidget(page);
        m_current_category = index;
    }
    m_page_stack->updateGeometry();
    const QString header = qs(CATEGORY_HELP_TEXT.at(static_cast<std::size_t>(index)).section_header);
    m_section_header->setText(header);
    m_section_header->setAccessibleName(header);
    m_category_help->setText(_category_help_text(index));
    // Shown only with guidance on and non-empty text, because _category_help_text may be
    // overridden to return none.
    m_category_help->setVisible(m_show_guidance && !m_category_help->text().isEmpty());
    refresh_section_summary();
    schedule_refit();
    // Scrolling is deferred until the new page has been refitted, and it is skipped during
    // construction.
    if (m_navigation_ready) {
        m_scroll_timer->start();
    }
    // Keeps the list in step when select_category is called directly. The signal then re-enters
    // this method, finds the page and row already current, and stops.
    if (m_category_list->currentRow() != index) {
        m_category_list->setCurrentRow(index);
    }
}

// Gives the list a fixed width that fits every name in its bold selected form. For example, a name
// 100 px wide in regular and 108 px in bold adds 8 px.
void ProfileEditorDialog::fit_category_list() {
    QListWidget* list = m_category_list;
    list->ensurePolished();
    // The selected name is drawn bold (see the sheet), so every name gets the room of its bold form.
    QFont bold = list->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics regular_metrics(list->font());
    const QFontMetrics bold_metrics(bold);
    int bold_extra = 0;
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->item(row)->text();
        bold_extra = std::max(bold_extra,
                              bold_metrics.horizontalAdvance(text) - regular_metrics.horizontalAdvance(text));
    }
    // The widest item as the style draws it (with the sheet's margins and padding), the frame, and room for
    // the vertical scroll bar a short dialog shows.
    const int width = list->sizeHintForColumn(0) + bold_extra + 2 * list->frameWidth() +
                      list->verticalScrollBar()->sizeHint().width();
    // Never narrower than MINIMUM_CATEGORY_LIST_WIDTH, even when every name is short.
    list->setFixedWidth(std::max(MINIMUM_CATEGORY_LIST_WIDTH, width));
}

// Does nothing if the timer does not exist yet. Several calls in one event pass lead to a single
// refit.
void ProfileEditorDialog::schedule_refit() {
    if (m_refit_timer != nullptr) {
        m_refit_timer->start();
    }
}

void ProfileEditorDialog::refit_rule_area() {
    const int index = m_current_category;
    if (index < 0) {
        return;
    }
    QWidget* page = m_categories.at(static_cast<std::size_t>(index));
    // The minimum width is measured once, at the page's first refit, while its forms still use
    // WrapLongRows, so switching to WrapAllRows later does not move the threshold.
    auto& cached = m_page_min_widths.at(static_cast<std::size_t>(index));
    if (!cached) {
        cached = page->minimumSizeHint().width();
    }
    auto* host_layout = m_scroll_host->layout();
    const QMargins margins = host_layout->contentsMargins();
    const int viewport_width = m_rule_scroll->viewport()->width();
    // For example, a cached width of 520 plus margins of 14 and 14 gives 548. A 500 px viewport is
    // then narrow: every label goes above its field and may wrap.
    const bool narrow = *cached + margins.left() + margins.right() > viewport_width;
    for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
        form->setRowWrapPolicy(narrow ? QFormLayout::WrapAllRows : QFormLayout::WrapLongRows);
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
            if (auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
                label->setWordWrap(narrow);
            }
        }
        form->invalidate();
    }
    page->updateGeometry();
    m_page_stack->updateGeometry();

    // The host is exactly as tall as its visible content at this width, so the area scrolls to its end.
    const int content_width = std::max(0, viewport_width - margins.left() - margins.right());
    // The visible widgets' heights at the content width are added to the margins, plus one spacing
    // between each pair. For example, heights 30, 40 and 300 with margins of 12 and 12 and spacing
    // 8 give 24 + 370 + 16 = 410.
    int height = margins.top() + margins.bottom();
    int visible = 0;
    for (int i = 0; i < host_layout->count(); ++i) {
        QWidget* widget = host_layout->itemAt(i)->widget();
        if (widget == nullptr || widget->isHidden()) {
            continue;
        }
        height += widget_height_for(widget, content_width);
        ++visible;
    }
    if (visible > 1) {
        height += (visible - 1) * host_layout->spacing();
    }
    // Never shorter than the viewport, so short content still fills the scroll area.
    m_scroll_host->setMinimumHeight(std::max(height, m_rule_scroll->viewport()->height()));
}

void ProfileEditorDialog::scroll_to_section() {
    refit_rule_area();
    // The header is the host layout's first item, so once laid out its top equals the top margin,
    // and this scrolls the area back to its start.
    m_rule_scroll->verticalScrollBar()->setValue(m_section_header->geometry().top() -
                                                 m_scroll_host->layout()->contentsMargins().top());
}

void ProfileEditorDialog::apply_responsive_margins() {
    if (m_root_layout == nullptr) {
        return;
    }
    // Dialogs 900 px wide or narrower get tighter vertical margins and spacing.
    if (width() <= 900) {
        m_root_layout->setContentsMargins(18, 10, 18, 10);
        m_root_layout->setSpacing(8);
    } else {
        m_root_layout->setContentsMargins(18, 14, 18, 14);
        m_root_layout->setSpacing(10);
    }
}

// A new width changes the viewport, so the wrap decision and the host height are recomputed.
void ProfileEditorDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    apply_responsive_margins();
    schedule_refit();
}

// Turns the section summary and category help on or off, and passes the setting to every page.
void ProfileEditorDialog::set_show_guidance(bool enabled) {
    m_show_guidance = enabled;
    m_section_summary->setVisible(enabled);
    m_category_help->setVisible(enabled && !m_category_help->text().isEmpty());
    for (RuleCategoryEditor* category : m_categories) {
        category->set_show_guidance(enabled);
    }
    schedule_refit();
}

void ProfileEditorDialog::set_origin_label(const QString& label) {
    m_origin_label = label.trimmed();
    refresh_mode_texts();
}

// ---- Dialog seams --------------------------------------------------------------------------------------

DialogResponder& ProfileEditorDialog::_dialogs() const {
    // A responder set through set_dialog_responder wins. Passing null restores the shared
    // widget-based one.
    return m_responder != nullptr ? *m_responder : real_dialogs();
}

// Also hands the responder to every StringListEditor that exists below the dialog at the time of
// the call.
void ProfileEditorDialog::set_dialog_responder(DialogResponder* responder) {
    m_responder = responder;
    for (StringListEditor* list : findChildren<StringListEditor*>()) {
        list->set_dialog_responder(responder);
    }
}

void ProfileEditorDialog::set_text_prompt(StringListEditor::TextPrompt prompt) {
    for (StringListEditor* list : findChildren<StringListEditor*>()) {
        list->set_text_prompt(prompt);
    }
}

// The window title serves as both the message's title and its heading.
void ProfileEditorDialog::_show_error(const QString& message) {
    _dialogs().show_information(this, information_request(WINDOW_TITLE, WINDOW_TITLE, message));
}

// ---- Testing -------------------------------------------------------------------------------------------

void ProfileEditorDialog::_request_profile_test() {
    // Invalid values produce a message and no test request.
    PackageProfile profile;
    try {
        profile = _build_validated_profile();
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return;
    }
    // A test result is reported later through record_profile_test_result. Until then no completed
    // result counts.
    m_test_completed = false;
    m_test_status->setText(u"Test Profile uses the current unsaved values. It does not save the profile."_s);
    m_test_status->setVisible(true);
    // The validated, unsaved profile is sent to whoever runs the test. The dialog itself writes
    // nothing.
    emit profile_test_requested(profile);
}

// Only a completed result can turn stale on the next edit in _mark_dirty.
void ProfileEditorDialog::record_profile_test_result(bool completed) {
    m_test_completed = completed;
    m_test_status->setText(completed
                               ? u"Test Profile completed for these values. Nothing was saved. A later "
                                 u"edit makes this result stale."_s
                               : u"No completed Test Profile result is available. Nothing was saved."_s);
    m_test_status->setVisible(true);
}

// ---- Saving --------------------------------------------------------------------------------------------

bool ProfileEditorDialog::save_current() {
    // A profile that has no file yet always goes through Save As.
    if (m_source_path.isEmpty()) {
        return save_as_current();
    }
    // Invalid values are reported before any question about the destination.
    try {
        (void)_build_validated_profile();
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return false;
    }
    // Both steps must succeed. The write is attempted only after the destination has been
    // confirmed.
    const QString path = m_source_path;
    return confirm_destination(path) && write_confirmed(path);
}

// Picks the file the save dialog starts at: the profile's own file, otherwise "profile.json" in
// the start folder, otherwise the user profiles folder. That last case falls back to the home
// folder when user_profiles_dir throws.
QString ProfileEditorDialog::suggested_save_target() const {
    if (!m_source_path.isEmpty()) {
        return m_source_path;
    }
    if (!m_save_start_dir.isEmpty()) {
        return QDir(m_save_start_dir).filePath(u"profile.json"_s);
    }
    QString folder;
    try {
        folder = user_profiles_dir();
    } catch (const Error&) {
        folder = QDir::homePath();
    }
    // When m_creation_flow is set, the trimmed ID names the file: "my-profile" gives
    // "my-profile.json", and an empty ID gives "profile.json".
    if (m_creation_flow) {
        const QString id = m_id_edit->text().trimmed();
        return QDir(folder).filePath(id.isEmpty() ? u"profile.json"_s : id + u".json"_s);
    }
    return QDir(folder).filePath(u"profile.json"_s);
}

// Validation runs before the file dialog, so invalid values never lead to a file question.
bool ProfileEditorDialog::save_as_current() {
    try {
        (void)_build_validated_profile();
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return false;
    }
    QString chosen =
        _dialogs().choose_save_file(this, FileDialogRequest{u"Save Profile As"_s, suggested_save_target(),
                                                            u"JSON Files (*.json);;All Files (*)"_s});
    // An empty choice means the user cancelled, and nothing is saved.
    if (chosen.isEmpty()) {
        return false;
    }
    // A leading home-folder marker is expanded and the path made absolute, so it matches the path
    // that write_confirmed compares against.
    const QString path = absolute_clean_path(expand_home(chosen));
    return confirm_destination(path) && write_confirmed(path);
}

// Asks the user to confirm creating or replacing the file at path. On success it records path and
// whether the file existed, for write_confirmed.
bool ProfileEditorDialog::confirm_destination(const QString& path) {
    // An earlier confirmation is cleared first, so a declined or failed confirmation leaves none
    // behind.
    m_confirmed.reset();
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        _show_error(u"Choose a file path. The selected profile destination is a folder."_s);
        return false;
    }
    const bool existed = info.exists();
    const QString shown = display_path(path);
    YesNoQuestion question;
    if (existed) {
        question.title = u"Confirm Profile Replacement"_s;
        question.text =
            u"Replace the existing profile file at:\n%1\n\nThis overwrites that file. Continue?"_s.arg(shown);
    } else {
        question.title = u"Confirm Profile Destination"_s;
        question.text = u"Create the profile file at:\n%1\n\nContinue?"_s.arg(shown);
    }
    // No is the default answer, so pressing Enter does not overwrite or create a file.
    question.default_yes = false;
    if (!_dialogs().ask_yes_no(this, question)) {
        return false;
    }
    // The question is modal and can stay open a long time. A file that appeared or vanished
    // meanwhile means the confirmed action no longer describes the destination.
    if (QFileInfo::exists(path) != existed) {
        _show_error(u"The destination changed during confirmation. Review the destination and save again."_s);
        return false;
    }
    m_confirmed = ConfirmedDestination{path, existed};
    return true;
}

// Writes only to the path just confirmed, and only if the file's existence has not changed since.
bool ProfileEditorDialog::write_confirmed(const QString& path) {
    // The confirmation is taken out before any check, so each confirmation serves at most one
    // write attempt, successful or not.
    const std::optional<ConfirmedDestination> confirmed = std::exchange(m_confirmed, std::nullopt);
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        _show_error(u"Choose a file path. The selected profile destination is a folder."_s);
        return false;
    }
    // A write with no confirmation, or with one for a different path, is refused.
    if (!confirmed || confirmed->path != path) {
        _show_error(u"Confirm the exact profile destination before saving."_s);
        return false;
    }
    if (info.exists() != confirmed->existed) {
        _show_error(u"The destination changed after confirmation. Review the destination and save again."_s);
        return false;
    }
    // Builds the profile again from the current controls, so the values written are the ones
    // validated at this moment.
    try {
        save_profile(_build_validated_profile(), path);
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return false;
    }
    // A successful save makes this file the profile's source. Later plain saves go to it, and the
    // texts switch to edit mode.
    m_source_path = path;
    _set_dirty(false);
    refresh_mode_texts();
    emit profile_saved(path);
    // profile_created fires only when the file did not exist before. profile_saved fires for every
    // successful write.
    if (!confirmed->existed) {
        emit profile_created(path);
    }
    return true;
}

// ---- Closing -------------------------------------------------------------------------------------------

bool ProfileEditorDialog::_confirm_close() {
    // A clean draft closes without asking.
    if (!m_dirty) {
        return true;
    }
    ActionDialogRequest request;
    request.title = u"Unsaved Profile Changes"_s;
    request.heading = u"Unsaved Profile Changes"_s;
    request.body = u"This profile has unsaved changes. Save before closing?"_s;
    request.actions = {{u"save"_s, u"Save"_s, ActionRole::Primary},
                       {u"discard"_s, u"Discard"_s, ActionRole::Danger}};
    request.close_label = u"Cancel"_s;
    // An empty answer, such as Cancel or a dismissed dialog, keeps the dialog open.
    const std::optional<QString> answer = _dialogs().ask_action(this, request);
    // Choosing Save closes only if the save fully succeeds. A declined destination or a failed
    // write keeps the editor open.
    if (answer == u"save"_s) {
        return save_current();
    }
    return answer == u"discard"_s;
}

// A dialog that is not visible closes without asking about unsaved changes.
void ProfileEditorDialog::reject() {
    if (!isVisible() || _confirm_close()) {
        QDialog::reject();
    }
}

// A hidden dialog accepts the close event directly.
void ProfileEditorDialog::closeEvent(QCloseEvent* event) {
    if (!isVisible()) {
        event->accept();
        return;
    }
    // QDialog turns the close into reject(), which asks about unsaved changes.
    QDialog::closeEvent(event);
}

} // namespace norvale

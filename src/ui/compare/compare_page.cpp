#include "ui/compare/compare_page.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "diagnostics/version.h"
#include "reports/comparison_csv.h"
#include "reports/comparison_html_report.h"
#include "ui/compare/compare_mode_tabs.h"
#include "ui/compare/comparison_results_dialog.h"
#include "ui/compare/comparison_table_model.h"
#include "workflows/live_folder_compare_worker.h"
#include "workflows/manifest_compare_worker.h"
#include "ui/help/context_help_panel.h"
#include "ui/operations/background_operations.h"
#include "ui/operations/workflow_progress_panel.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_links.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/style_property.h"
#include "ui/theme/theme.h"
#include "ui/widgets/breakpoints.h"
#include "ui/widgets/expandable_details.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/metric_cards_layout.h"
#include "ui/widgets/page_heading.h"
#include "ui/widgets/path_input_row.h"
#include "ui/widgets/responsive_columns_layout.h"
#include "ui/widgets/tiny_metric_card.h"
#include "ui/widgets/workflow_scroll.h"
#include "workflows/compare_service.h"
#include "workflows/recent_history_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

constexpr int ROW_HEIGHT = 30;
constexpr int COMPACT_LIVE_ROW_HEIGHT = 27;
constexpr int COMPACT_SAVED_ROW_HEIGHT = 24;
constexpr int PATH_COLUMN_MINIMUM = 132;

enum CardIndex {
    OldFilesCard,
    NewFilesCard,
    AddedCard,
    RemovedCard,
    ModifiedCard,
    RenamedCard,
    UnchangedCard
};

const QString INITIAL_COUNTS = u"Counts not yet calculated"_s;
const QString INITIAL_COVERAGE_SUMMARY =
    u"Coverage summary: Files discovered now: Unknown | Folders discovered now: Unknown | Files inventoried "
    u"now: Unknown | Folders inventoried now: Unknown"_s;
const QString INITIAL_COVERAGE_EXCEPTIONS =
    u"Coverage exceptions: Excluded: Not available | Skipped: Unknown | Could not read: Unknown | "
    u"Unavailable: Unknown | Errors: Unknown"_s;
const QString LIVE_EMPTY_TEXT =
    u"Run Compare to review differences between the current Folder A and Folder B contents."_s;
const QString SAVED_RECORD_FILTER = u"Saved Record (*.json);;JSON Files (*.json);;All Files (*)"_s;

LogValue run_id_value(const std::optional<quint64>& run_id) {
    return run_id ? LogValue(*run_id) : LogValue(u"none"_s);
}

const ManifestComparisonResult& comparison_of(const CompareResult& result) {
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        return (*live)->outcome.comparison;
    }
    return std::get<CompareWorkerResultPtr>(result)->comparison;
}

// The table rows the worker prepared; built here only for a result that came without them.
ComparisonRows table_rows_of(const CompareResult& result) {
    const ComparisonRows& prepared =
        std::visit([](const auto& record) -> const ComparisonRows& { return record->table_rows; }, result);
    const ManifestComparisonResult& comparison = comparison_of(result);
    const bool has_files = !comparison.added_files.empty() || !comparison.removed_files.empty() ||
                           !comparison.modified_files.empty() || !comparison.unchanged_files.empty();
    return prepared.rows.empty() && has_files ? build_comparison_rows(comparison) : prepared;
}

bool result_is_live(const CompareResult& result) {
    return std::holds_alternative<LiveCompareWorkerResultPtr>(result);
}

const std::optional<CoverageLedger>& ledger_of(const CompareResult& result) {
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        return (*live)->coverage_ledger;
    }
    return std::get<CompareWorkerResultPtr>(result)->coverage_ledger;
}

// The two input paths a result was produced from.
std::pair<QString, QString> result_inputs(const CompareResult& result) {
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        return {(*live)->old_folder_path, (*live)->new_folder_path};
    }
    const auto& saved = std::get<CompareWorkerResultPtr>(result);
    return {saved->old_manifest_path, saved->new_manifest_path};
}

bool same_result(const CompareResult& a, const CompareResult& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&a)) {
        return live->get() == std::get<LiveCompareWorkerResultPtr>(b).get();
    }
    return std::get<CompareWorkerResultPtr>(a).get() == std::get<CompareWorkerResultPtr>(b).get();
}

QPushButton* make_button(const QString& text, const QString& object_name, QWidget* parent,
                         const QString& role = {}) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setAccessibleName(text);
    if (!role.isEmpty()) {
        button->setProperty("role", role);
        button->setProperty("accent", u"purple"_s);
    }
    return button;
}

QLineEdit* make_path_field(const QString& placeholder, const QString& object_name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(object_name);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    return field;
}

// A titled input card: its label above the field and its button.
QFrame* make_input_card(const QString& title, QLineEdit* field, QPushButton* button, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(u"compareInputCard"_s);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = make_label(title, u"compareInputLabel"_s, card, LabelOption::PlainText);
    label->setBuddy(field);
    layout->addWidget(label);
    auto* row = new PathInputRow(field, button, card);
    row->set_compact_browse(true);
    layout->addWidget(row);
    return card;
}

} // namespace

ComparePage::ComparePage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_selected_mode(context.compare_mode()) {
    setObjectName(u"comparePage"_s);
    register_compare_worker_metatypes();
    build_ui();
    register_controls();
    connect_window();
    apply_mode_change(/*reset=*/true);
    // Start-up shows "Idle" until a mode change or a run replaces it.
    if (QLabel* status = m_context.operations().progress().status_label(COMPARE_PROGRESS_OWNER)) {
        status->setText(u"Idle"_s);
    }
}

ComparePage::~ComparePage() = default;

ComparisonResultsDialog* ComparePage::details_dialog() const {
    return m_details_dialog.data();
}

QString ComparePage::mode_name(Mode mode) {
    return mode == Mode::Live ? u"Live Folders"_s : u"Saved Versions"_s;
}

QString ComparePage::mode_value(Mode mode) {
    return mode == Mode::Live ? u"live"_s : u"saved_record"_s;
}

// ---- Building -------------------------------------------------------------------------------------

void ComparePage::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"compareScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"compareScrollContent"_s);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(12);

    layout->addWidget(build_heading(content));
    layout->addWidget(m_help->label());

    m_tabs = new CompareModeTabs(content);
    m_tabs->setObjectName(u"compareModeTabs"_s);
    m_tabs->setAccessibleName(u"Compare mode"_s);
    m_tabs->addTab(build_live_form(m_tabs), u"Live Folders"_s);
    m_tabs->addTab(build_saved_form(m_tabs), u"Saved Versions"_s);
    layout->addWidget(m_tabs);

    m_progress_panel = m_context.operations().progress().build_panel(COMPARE_PROGRESS_OWNER, content);
    m_progress_layout = qobject_cast<QHBoxLayout*>(m_progress_panel->layout());
    m_compare_versions_button =
        make_button(u"Compare Versions"_s, u"compareVersionsButton"_s, m_progress_panel, u"primary"_s);
    m_compare_versions_button->setToolTip(u"Compare the earlier and newer saved records."_s);
    m_progress_layout->insertWidget(0, m_compare_versions_button);
    if (QProgressBar* bar = m_context.operations().progress().progress_bar(COMPARE_PROGRESS_OWNER)) {
        bar->setTextVisible(false);
    }
    layout->addWidget(m_progress_panel);

    layout->addWidget(build_result_panel(content));
    layout->addWidget(build_findings(content), 1);
    layout->addWidget(build_reports(content));

    m_scroll->setWidget(content);
    configure_workflow_scroll(m_scroll);

    // After the shared scroll set-up, which sizes every table column generically.
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setStretchLastSection(true);
    connect(header, &QHeaderView::sectionResized, this, [this](int index, int, int) {
        if (!m_fitting_path_columns && (index == 1 || index == 2)) {
            m_path_columns_user_resized = true;
        }
    });
    fit_change_column();

    connect(m_tabs, &QTabWidget::currentChanged, this, &ComparePage::on_tab_changed);
    connect(m_folder_a_edit, &QLineEdit::textChanged, this, [this] {
        update_folder_tool_tip(m_folder_a_edit);
        m_context.operations()._update_run_enabled();
        _on_compare_inputs_changed(Mode::Live);
    });
    connect(m_folder_b_edit, &QLineEdit::textChanged, this, [this] {
        update_folder_tool_tip(m_folder_b_edit);
        m_context.operations()._update_run_enabled();
        _on_compare_inputs_changed(Mode::Live);
    });
    for (QLineEdit* field : {m_earlier_edit, m_newer_edit}) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            m_context.operations()._update_run_enabled();
            _on_compare_inputs_changed(Mode::SavedRecord);
        });
    }
    update_folder_tool_tip(m_folder_a_edit);
    update_folder_tool_tip(m_folder_b_edit);
    connect(m_choose_a_button, &QPushButton::clicked, this, &ComparePage::choose_folder_a);
    connect(m_choose_b_button, &QPushButton::clicked, this, &ComparePage::choose_folder_b);
    connect(m_browse_earlier_button, &QPushButton::clicked, this, &ComparePage::browse_earlier);
    connect(m_browse_newer_button, &QPushButton::clicked, this, &ComparePage::browse_newer);
    connect(m_live_compare_button, &QPushButton::clicked, this, &ComparePage::_compare_live_folders);
    connect(m_compare_versions_button, &QPushButton::clicked, this, &ComparePage::_compare_versions);
    connect(m_csv_button, &QPushButton::clicked, this, &ComparePage::_save_compare_csv);
    connect(m_html_button, &QPushButton::clicked, this, &ComparePage::_save_compare_html);
    connect(m_details_button, &QPushButton::clicked, this, &ComparePage::_open_compare_details_dialog);
}

QWidget* ComparePage::build_heading(QWidget* parent) {
    m_heading_panel = new QFrame(parent);
    m_heading_panel->setObjectName(u"compareHeadingPanel"_s);
    m_heading_panel->setStyleSheet(
        themed_sheet(u"#compareHeadingPanel { border: 1px solid @compare_purple@; border-radius: 10px; "
                     u"background: @card_background@; }"_s));
    m_heading_layout = new QVBoxLayout(m_heading_panel);
    m_heading_layout->setContentsMargins(14, 12, 14, 12);
    m_heading_layout->setSpacing(8);

    m_heading_row = new QHBoxLayout();
    m_heading_row->setSpacing(12);
    m_heading_icon = make_heading_icon(u"compareHeadingIcon"_s, m_heading_panel);
    m_heading_icon->setStyleSheet(
        themed_sheet(u"#compareHeadingIcon { background: @compare_icon_background@; "
                     u"border: 1px solid @compare_icon_border@; border-radius: 20px; }"_s));
    m_heading_row->addWidget(m_heading_icon, 0, Qt::AlignTop);

    m_heading_text = new QVBoxLayout();
    m_heading_text->setSpacing(2);
    m_title = make_page_title(QString(), u"purple"_s, m_heading_panel, LabelOption::PlainText);
    m_subheading = make_page_description(QString(), m_heading_panel, LabelOption::PlainText);
    m_heading_text->addWidget(m_title);
    m_heading_text->addWidget(m_subheading);
    m_heading_row->addLayout(m_heading_text, 1);

    m_heading_tools = new QHBoxLayout();
    m_heading_tools->setSpacing(10);
    m_guidance_toggle = make_guidance_toggle(u"compareGuidanceToggle"_s, m_heading_panel);
    m_help = build_context_help_panel({u"compare.baseline"_s, u"compare.current"_s, u"compare.added"_s,
                                       u"compare.removed"_s, u"compare.modified"_s,
                                       u"compare.likely_renamed"_s, u"compare.unchanged"_s},
                                      u"What does this mean?"_s, m_heading_panel);
    m_help->button()->setAccessibleName(u"Compare help"_s);
    m_help->button()->setToolTip(u"Explain Compare folders and results."_s);
    m_help->label()->setObjectName(u"compareHelpText"_s);
    m_heading_tools->addWidget(m_guidance_toggle);
    m_heading_tools->addWidget(m_help);
    m_heading_row->addLayout(m_heading_tools);
    m_heading_layout->addLayout(m_heading_row);

    m_heading_second_row = new QWidget(m_heading_panel);
    m_heading_second_layout = new QHBoxLayout(m_heading_second_row);
    m_heading_second_layout->setContentsMargins(0, 0, 0, 0);
    m_heading_second_layout->setSpacing(10);
    m_heading_layout->addWidget(m_heading_second_row);
    m_heading_second_row->hide();
    return m_heading_panel;
}

QWidget* ComparePage::build_live_form(QWidget* parent) {
    m_live_form = new QWidget(parent);
    m_live_form->setObjectName(u"compareLiveForm"_s);
    auto* layout = new QVBoxLayout(m_live_form);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* columns_host = new QWidget(m_live_form);
    auto* columns = new ResponsiveColumnsLayout(columns_host, 12);
    columns->setContentsMargins(0, 0, 0, 0);
    m_folder_a_edit =
        make_path_field(u"Folder A (earlier/original)"_s, u"compareFolderAEdit"_s, columns_host);
    m_folder_a_edit->setAccessibleName(u"Earlier/original folder (Folder A)"_s);
    m_choose_a_button = make_button(u"Choose Folder A"_s, u"compareChooseFolderAButton"_s, columns_host);
    m_folder_b_edit =
        make_path_field(u"Folder B (newer/destination)"_s, u"compareFolderBEdit"_s, columns_host);
    m_folder_b_edit->setAccessibleName(u"Newer/destination folder (Folder B)"_s);
    m_choose_b_button = make_button(u"Choose Folder B"_s, u"compareChooseFolderBButton"_s, columns_host);
    columns->addWidget(make_input_card(u"Earlier/original folder (Folder A)"_s, m_folder_a_edit,
                                       m_choose_a_button, columns_host));
    columns->addWidget(make_input_card(u"Newer/destination folder (Folder B)"_s, m_folder_b_edit,
                                       m_choose_b_button, columns_host));
    layout->addWidget(columns_host);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_live_compare_button = make_button(u"Compare"_s, u"compareLiveButton"_s, m_live_form, u"primary"_s);
    m_live_compare_button->setToolTip(u"Compare current files in Folder A and Folder B."_s);
    m_live_cancel_button = make_button(u"Cancel"_s, u"compareLiveCancelButton"_s, m_live_form);
    m_live_cancel_button->setToolTip(
        u"Cancel the active live folder comparison. A cancelled result cannot be exported."_s);
    m_live_cancel_button->setEnabled(false);
    buttons->addWidget(m_live_compare_button);
    buttons->addWidget(m_live_cancel_button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return m_live_form;
}

QWidget* ComparePage::build_saved_form(QWidget* parent) {
    m_saved_form = new QWidget(parent);
    m_saved_form->setObjectName(u"compareSavedForm"_s);
    auto* layout = new QVBoxLayout(m_saved_form);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* columns_host = new QWidget(m_saved_form);
    auto* columns = new ResponsiveColumnsLayout(columns_host, 12);
    columns->setContentsMargins(0, 0, 0, 0);
    m_earlier_edit =
        make_path_field(u"Earlier saved record (.json)"_s, u"compareEarlierRecordEdit"_s, columns_host);
    m_earlier_edit->setAccessibleName(u"Earlier Saved Record path"_s);
    m_browse_earlier_button = make_button(u"Browse"_s, u"compareEarlierBrowseButton"_s, columns_host);
    m_browse_earlier_button->setAccessibleName(u"Browse for the earlier saved record"_s);
    m_newer_edit =
        make_path_field(u"Newer saved record (.json)"_s, u"compareNewerRecordEdit"_s, columns_host);
    m_newer_edit->setAccessibleName(u"Newer Saved Record path"_s);
    m_browse_newer_button = make_button(u"Browse"_s, u"compareNewerBrowseButton"_s, columns_host);
    m_browse_newer_button->setAccessibleName(u"Browse for the newer saved record"_s);
    columns->addWidget(
        make_input_card(u"Earlier Saved Record"_s, m_earlier_edit, m_browse_earlier_button, columns_host));
    columns->addWidget(
        make_input_card(u"Newer Saved Record"_s, m_newer_edit, m_browse_newer_button, columns_host));
    layout->addWidget(columns_host);
    return m_saved_form;
}

QWidget* ComparePage::build_result_panel(QWidget* parent) {
    m_result_panel = new QFrame(parent);
    m_result_panel->setObjectName(u"compareResultPanel"_s);
    m_result_panel->setFocusPolicy(Qt::StrongFocus);
    m_result_layout = new QVBoxLayout(m_result_panel);
    m_result_layout->setContentsMargins(14, 12, 14, 12);
    m_result_layout->setSpacing(8);

    m_title_row = new QHBoxLayout();
    m_result_title = make_label(QString(), u"compareResultTitle"_s, m_result_panel, LabelOption::PlainText);
    m_result_title->setProperty("keepIntrinsicWidth", true);
    m_result_title->setWordWrap(true);
    m_result_title->setStyleSheet(themed_sheet(u"font-size: 17px; font-weight: 600; color: @title_text@;"_s));
    m_badge = make_label(u"RUNNING"_s, u"compareStatusBadge"_s, m_result_panel, LabelOption::PlainText);
    m_badge->setProperty("keepIntrinsicWidth", true);
    m_badge->setStyleSheet(
        themed_sheet(u"background: @compare_badge_background@; border: 1px solid @compare_purple@; "
                     u"border-radius: 6px; color: @compare_accent_text@; font-weight: 700; "
                     u"padding: 2px 8px;"_s));
    m_badge->hide();
    m_title_row->addWidget(m_result_title, 1);
    m_title_row->addWidget(m_badge, 0, Qt::AlignTop);
    m_result_layout->addLayout(m_title_row);

    m_cards_host = new QWidget(m_result_panel);
    m_cards_layout = new MetricCardsLayout(104, 1, m_cards_host);
    m_cards_layout->set_stretch_rows(true);
    m_cards_layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<QString, QString> cards[] = {{u"Folder A files"_s, u"neutral"_s},
                                                 {u"Folder B files"_s, u"neutral"_s},
                                                 {u"Added"_s, u"added"_s},
                                                 {u"Removed"_s, u"removed"_s},
                                                 {u"Modified"_s, u"modified"_s},
                                                 {u"Possible Rename/Move"_s, u"renamed"_s},
                                                 {u"Unchanged"_s, u"neutral"_s}};
    const QString value_colours[] = {THEME.compare_count_value,    THEME.compare_count_value,
                                     THEME.compare_added_value,    THEME.compare_removed_value,
                                     THEME.warning_amber,          THEME.compare_renamed_value,
                                     THEME.compare_unchanged_value};
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        TinyMetricCard* card =
            build_tiny_metric_card(cards[i].first, u"Unknown"_s, cards[i].second, m_cards_host);
        card->value_label()->setStyleSheet(u"color: %1;"_s.arg(value_colours[i]));
        m_cards.append(card);
        m_cards_layout->addWidget(card);
    }
    m_result_layout->addWidget(m_cards_host);

    m_compact_hint =
        make_label(QString(), u"compareCompactMetricsHint"_s, m_result_panel, LabelOption::PlainText);
    m_compact_hint->setProperty("class", u"helperText"_s);
    m_compact_hint->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    m_compact_hint->hide();
    m_result_layout->addWidget(m_compact_hint);
    return m_result_panel;
}

QWidget* ComparePage::build_findings(QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_empty_label = make_label(LIVE_EMPTY_TEXT, u"compareFindingsEmpty"_s, host, LabelOption::PlainText);
    m_empty_label->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    layout->addWidget(m_empty_label);

    m_model = new ComparisonTableModel({u"Change"_s, u"Folder A"_s, u"Folder B"_s, u"Details"_s}, true, this);
    m_table = new QTableView(host);
    m_table->setObjectName(u"compareResultsTable"_s);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->setVisible(false);
    // Fixed, uniform rows: the view never measures the rows, so 100,000 of them stay responsive.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    m_table->setToolTip(
        u"Select a finding and press Ctrl+C to copy its full cell text. Hover over a cell for "
        u"its full text."_s);
    m_table->setAccessibleDescription(u"Folder comparison findings. Select a cell and press Ctrl+C to copy "
                                      u"the complete cell text; hover for "
                                      u"full paths and details."_s);
    auto* copy = new QShortcut(QKeySequence::Copy, m_table);
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, &ComparePage::copy_current_cell);
    layout->addWidget(m_table, 1);
    return host;
}

QWidget* ComparePage::build_reports(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(u"compareReportsPanel"_s);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(make_label(u"Save Reports"_s, u"sectionTitle"_s, panel, LabelOption::PlainText));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_csv_button = make_button(u"Save CSV Report"_s, u"compareSaveCsvButton"_s, panel);
    m_csv_button->setToolTip(u"Exports full file-change rows with header row 1; coverage evidence remains in "
                             u"the results panel."_s);
    m_html_button = make_button(u"Save HTML Report"_s, u"compareSaveHtmlButton"_s, panel);
    m_html_button->setToolTip(
        u"Save a completed, current comparison as a self-contained offline HTML report."_s);
    m_details_button = make_button(u"Open Comparison Details"_s, u"compareDetailsButton"_s, panel);
    for (QPushButton* button : {m_csv_button, m_html_button, m_details_button}) {
        button->setEnabled(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* format_text = make_label(
        u"Save Comparison CSV exports file-change data with spreadsheet headers on row 1: old/new paths, "
        u"file "
        u"sizes, and SHA-256 fingerprints. This on-screen table is a simplified view, so its row numbers are "
        u"result positions (the first result appears on spreadsheet row 2). HTML saves the completed "
        u"comparison "
        u"as an offline report. Coverage warnings and full coverage evidence remain available in the Compare "
        u"results panel; use Coverage and technical details for full evidence, or Open Comparison Details "
        u"for "
        u"full file-change review."_s,
        u"helperText"_s, panel, LabelOption::PlainText);
    layout->addWidget(build_expandable_details(u"Report format details"_s, {format_text}, panel));

    m_counts_label = make_label(INITIAL_COUNTS, u"compareCountsLabel"_s, panel, LabelOption::PlainText);
    m_coverage = new CoverageLabels({u"compare"_s, INITIAL_COVERAGE_SUMMARY, INITIAL_COVERAGE_EXCEPTIONS,
                                     LabelOption::PlainText, false, u"compareCoveragePreview"_s},
                                    panel);
    auto* totals_note =
        make_label(u"Coverage totals describe recorded comparison evidence. In live compare, "
                   u"totals are across Folder A and Folder B; in saved-record compare, current "
                   u"filesystem totals may be unknown."_s,
                   u"helperText"_s, panel, LabelOption::PlainText);
    auto* entries_note =
        make_label(u"Coverage exception counts are recorded evidence entries, not unique-file "
                   u"counts or a partition of all files."_s,
                   u"helperText"_s, panel, LabelOption::PlainText);
    m_coverage_warning = make_label(QString(), u"compareCoverageWarning"_s, panel, LabelOption::PlainText);
    m_coverage_warning->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    m_coverage->set_warning(m_coverage_warning,
                            [this](const QString& warning) { return shown_warning(warning); });
    for (QLabel* label : {m_counts_label, m_coverage->summary(), m_coverage->exceptions(), m_coverage->note(),
                          m_coverage_warning, m_coverage->preview()}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_coverage_warning->hide();

    m_more_counts_host = new QWidget(panel);
    m_more_counts_layout = new MetricCardsLayout(104, 1, m_more_counts_host);
    m_more_counts_layout->set_stretch_rows(true);
    m_more_counts_layout->setContentsMargins(0, 0, 0, 0);
    m_more_counts = build_expandable_details(u"More Saved Version counts"_s, {m_more_counts_host}, panel);
    m_more_counts->setObjectName(u"compareMoreCounts"_s);
    m_more_counts->hide();

    m_coverage_details = build_expandable_details(
        u"Coverage and technical details"_s,
        {m_counts_label, m_coverage->summary(), m_coverage->exceptions(), totals_note, entries_note,
         m_coverage->note(), m_coverage_warning, m_coverage->preview(), m_more_counts},
        panel);
    layout->addWidget(m_coverage_details);
    return panel;
}

void ComparePage::register_controls() {
    BackgroundOperations& operations = m_context.operations();
    for (QWidget* input :
         {static_cast<QWidget*>(m_earlier_edit), static_cast<QWidget*>(m_browse_earlier_button),
          static_cast<QWidget*>(m_newer_edit), static_cast<QWidget*>(m_browse_newer_button),
          static_cast<QWidget*>(m_folder_a_edit), static_cast<QWidget*>(m_choose_a_button),
          static_cast<QWidget*>(m_folder_b_edit), static_cast<QWidget*>(m_choose_b_button)}) {
        operations.register_control(input, LockRule::input());
    }
    operations.register_control(m_compare_versions_button,
                                LockRule::start_button([this] { return inputs_filled(Mode::SavedRecord); }));
    operations.register_control(m_live_compare_button,
                                LockRule::start_button([this] { return inputs_filled(Mode::Live); }));
    for (QPushButton* button : {m_csv_button, m_html_button, m_details_button}) {
        operations.register_control(
            button, LockRule::result_export([this] { return _has_current_comparison_result(); }));
    }
    operations.register_cancel_control(OperationKind::Comparison, m_live_cancel_button);
    // Only the tab bar: the live "Cancel" sits inside the tab pages and must stay usable during a run.
    operations.register_compare_mode_control(m_tabs->tabBar());
    m_context.operations()._update_run_enabled();
}

void ComparePage::connect_window() {
    GuidanceController& guidance = m_context.guidance();
    guidance.register_optional_guidance(m_subheading);
    guidance.register_toggle(m_guidance_toggle);
    connect(&guidance, &GuidanceController::guidance_changed, this, [this] {
        m_heading_arrangement.reset();
        _fit_compare_page_layout();
    });
    connect(&m_context.links(), &PageLinks::live_compare_requested, this,
            [this](const QString& before_folder, const QString& after_folder) {
                if (!_open_compare_mode(Mode::Live)) {
                    return;
                }
                if (!before_folder.isEmpty()) {
                    m_folder_a_edit->setText(before_folder);
                }
                if (!after_folder.isEmpty()) {
                    m_folder_b_edit->setText(after_folder);
                }
            });
    // The window's two Compare entries select a mode on their own; follow them right after.
    for (auto* button : m_context.window_widget().findChildren<QPushButton*>(u"navButton"_s)) {
        const QString name = button->accessibleName();
        if (name == u"Compare Live Folders"_s || name == u"Compare Saved Versions"_s) {
            connect(button, &QPushButton::clicked, this, &ComparePage::sync_mode_from_window);
        }
    }
}

// ---- Modes -----------------------------------------------------------------------------------------

bool ComparePage::_select_compare_mode(Mode mode, bool finishing) {
    const BackgroundOperations& operations = m_context.operations();
    if (!finishing && (operations.is_busy() || operations.slot(OperationKind::Comparison).holds_thread())) {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(m_selected_mode == Mode::Live ? 0 : 1);
        return mode == m_selected_mode;
    }
    m_context.select_compare_mode(mode);
    const bool changed = mode != m_selected_mode;
    m_selected_mode = mode;
    apply_mode_change(changed && !finishing);
    if (m_context.current_page() == PageContext::ComparePage && isVisible()) {
        m_context.navigate_to(PageContext::ComparePage);
    }
    return true;
}

bool ComparePage::_open_compare_mode(Mode mode) {
    if (!_select_compare_mode(mode)) {
        return false;
    }
    m_context.navigate_to(PageContext::ComparePage);
    return true;
}

void ComparePage::on_tab_changed(int index) {
    _select_compare_mode(index == 0 ? Mode::Live : Mode::SavedRecord);
}

void ComparePage::sync_mode_from_window() {
    const Mode mode = m_context.compare_mode();
    if (mode == m_selected_mode) {
        return;
    }
    m_selected_mode = mode;
    apply_mode_change(/*reset=*/true);
}

void ComparePage::apply_mode_change(bool reset) {
    {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(m_selected_mode == Mode::Live ? 0 : 1);
    }
    if (reset) {
        m_last_result.reset();
        _reset_compare_result_panel();
        set_idle_status(m_selected_mode, u"Idle; run this comparison."_s);
    }
    _refresh_compare_mode_labels();
}

void ComparePage::set_idle_status(Mode mode, const QString& suffix) {
    WorkflowProgressPanels& progress = m_context.operations().progress();
    if (progress.owner() == COMPARE_PROGRESS_OWNER) {
        progress.reset();
        progress.set_status(suffix); // the window puts the mode name in front
        return;
    }
    if (QLabel* status = progress.status_label(COMPARE_PROGRESS_OWNER)) {
        status->setText(mode_name(mode) + u": "_s + suffix);
    }
    if (QProgressBar* bar = progress.progress_bar(COMPARE_PROGRESS_OWNER)) {
        bar->setRange(0, 1);
        bar->setValue(0);
    }
}

void ComparePage::_refresh_compare_mode_labels() {
    const bool live = m_selected_mode == Mode::Live;
    set_style_property(this, "mode", mode_value(m_selected_mode));
    m_title->setText(live ? u"Compare Live Folders"_s : u"Compare Saved Versions"_s);
    m_heading_icon->setAccessibleName(live ? u"Compare Live Folders icon"_s
                                           : u"Compare Saved Versions icon"_s);
    m_heading_icon->setPixmap(
        make_glyph_pixmap(live ? u"compare"_s : u"manifest"_s, QColor(THEME.compare_accent_text), 22));
    const bool live_running =
        m_context.operations().slot(OperationKind::Comparison).holds_thread() &&
        m_context.operations().slot(OperationKind::Comparison).active_mode() == u"live"_s;
    m_progress_panel->setVisible(!live || live_running);
    m_compare_versions_button->setVisible(!live);
    m_cards[OldFilesCard]->title_label()->setText(live ? u"Folder A files"_s : u"Old Files"_s);
    m_cards[NewFilesCard]->title_label()->setText(live ? u"Folder B files"_s : u"New Files"_s);
    m_model->set_headers(live ? QStringList{u"Change"_s, u"Folder A"_s, u"Folder B"_s, u"Details"_s}
                              : QStringList{u"Change Type"_s, u"Old"_s, u"New"_s, u"Details"_s});
    m_details_button->setText(live ? u"Open Comparison Details"_s : u"Open Saved Versions Details"_s);
    m_details_button->setAccessibleName(m_details_button->text());
    m_compact_hint->setText(
        live ? u"Folder totals and rename/move counts: Reports > Coverage and technical details."_s
             : u"More counts: Reports > Coverage and technical details."_s);
    // Only the current tab's form takes height.
    m_live_form->setSizePolicy(QSizePolicy::Preferred, live ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_saved_form->setSizePolicy(QSizePolicy::Preferred, live ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    m_heading_arrangement.reset();
    m_cards_compact.reset();
    fit_change_column();
    _fit_compare_page_layout();
}

// ---- Inputs ----------------------------------------------------------------------------------------

QString ComparePage::field_text(QLineEdit* field) const {
    return field->text().trimmed();
}

std::pair<QString, QString> ComparePage::mode_inputs(Mode mode) const {
    return mode == Mode::Live ? std::pair{field_text(m_folder_a_edit), field_text(m_folder_b_edit)}
                              : std::pair{field_text(m_earlier_edit), field_text(m_newer_edit)};
}

bool ComparePage::inputs_filled(Mode mode) const {
    const auto [first, second] = mode_inputs(mode);
    return !first.isEmpty() && !second.isEmpty();
}

void ComparePage::update_folder_tool_tip(QLineEdit* field) {
    field->setToolTip(field->text().isEmpty() ? field->placeholderText() : field->text());
}

void ComparePage::_on_compare_inputs_changed(Mode mode) {
    if (mode != m_selected_mode || m_context.operations().is_busy() ||
        m_context.operations().slot(OperationKind::Comparison).holds_thread() || !m_last_result) {
        return;
    }
    m_last_result.reset();
    m_last_mode = mode;
    _reset_compare_result_panel();
    set_idle_status(mode, u"Inputs changed; run Compare again."_s);
}

bool ComparePage::fill_folder(QLineEdit* field, PickerCategory category, const QString& caption,
                              QLineEdit* peer) {
    if (!field_text(field).isEmpty()) {
        return true;
    }
    const QString start = m_context.history().package_picker_start_dir(
        category, field_text(field), peer ? field_text(peer) : QString(), PackagePickerFallbacks{});
    const QString chosen =
        m_context.dialogs().choose_folder(&m_context.window_widget(), FileDialogRequest{caption, start, {}});
    if (chosen.isEmpty()) {
        return false;
    }
    field->setText(chosen);
    m_context.history().remember_picker_location(category, chosen, false);
    return true;
}

bool ComparePage::fill_record(QLineEdit* field, PickerCategory category, const QString& caption,
                              QLineEdit* peer) {
    if (!field_text(field).isEmpty()) {
        return true;
    }
    const QString start = m_context.history().record_picker_start_dir(category, field_text(field),
                                                                      peer ? field_text(peer) : QString());
    const QString chosen = m_context.dialogs().choose_open_file(
        &m_context.window_widget(), FileDialogRequest{caption, start, SAVED_RECORD_FILTER});
    if (chosen.isEmpty()) {
        return false;
    }
    field->setText(chosen);
    m_context.history().remember_picker_location(category, chosen, true);
    return true;
}

void ComparePage::choose_folder_a() {
    const QString start = m_context.history().package_picker_start_dir(
        PickerCategory::CompareFolderA, field_text(m_folder_a_edit), QString(), PackagePickerFallbacks{});
    const QString chosen = m_context.dialogs().choose_folder(
        &m_context.window_widget(), FileDialogRequest{u"Choose Folder A"_s, start, {}});
    if (chosen.isEmpty()) {
        return;
    }
    m_folder_a_edit->setText(chosen);
    m_context.history().remember_picker_location(PickerCategory::CompareFolderA, chosen, false);
    m_context.history().remember_picker_location(PickerCategory::CompareFolderB, chosen, false);
}

void ComparePage::choose_folder_b() {
    const QString start = m_context.history().package_picker_start_dir(
        PickerCategory::CompareFolderB, field_text(m_folder_b_edit), field_text(m_folder_a_edit),
        PackagePickerFallbacks{});
    const QString chosen = m_context.dialogs().choose_folder(
        &m_context.window_widget(), FileDialogRequest{u"Choose Folder B"_s, start, {}});
    if (chosen.isEmpty()) {
        return;
    }
    m_folder_b_edit->setText(chosen);
    m_context.history().remember_picker_location(PickerCategory::CompareFolderB, chosen, false);
}

void ComparePage::browse_earlier() {
    const QString start = m_context.history().record_picker_start_dir(PickerCategory::CompareEarlierRecord,
                                                                      field_text(m_earlier_edit), QString());
    const QString chosen = m_context.dialogs().choose_open_file(
        &m_context.window_widget(),
        FileDialogRequest{u"Choose Earlier Version"_s, start, SAVED_RECORD_FILTER});
    if (chosen.isEmpty()) {
        return;
    }
    m_earlier_edit->setText(chosen);
    m_context.history().remember_picker_location(PickerCategory::CompareEarlierRecord, chosen, true);
    m_context.history().remember_picker_location(PickerCategory::CompareNewerRecord, chosen, true);
}

void ComparePage::browse_newer() {
    const QString start = m_context.history().record_picker_start_dir(
        PickerCategory::CompareNewerRecord, field_text(m_newer_edit), field_text(m_earlier_edit));
    const QString chosen = m_context.dialogs().choose_open_file(
        &m_context.window_widget(), FileDialogRequest{u"Choose Newer Version"_s, start, SAVED_RECORD_FILTER});
    if (chosen.isEmpty()) {
        return;
    }
    m_newer_edit->setText(chosen);
    m_context.history().remember_picker_location(PickerCategory::CompareNewerRecord, chosen, true);
}

// ---- Runs ------------------------------------------------------------------------------------------

void ComparePage::_compare_versions() {
    BackgroundOperations& operations = m_context.operations();
    if (!operations.can_start(OperationKind::Comparison)) {
        return;
    }
    _select_compare_mode(Mode::SavedRecord);
    operations.progress().set_owner(COMPARE_PROGRESS_OWNER);
    log_info(u"Compare Versions requested"_s, u"compare_requested"_s);
    if (!fill_record(m_earlier_edit, PickerCategory::CompareEarlierRecord, u"Choose Earlier Version"_s,
                     nullptr) ||
        !fill_record(m_newer_edit, PickerCategory::CompareNewerRecord, u"Choose Newer Version"_s,
                     m_earlier_edit)) {
        return;
    }
    const QString earlier = field_text(m_earlier_edit);
    const QString newer = field_text(m_newer_edit);
    if (const auto problem = validate_compare_request(earlier, newer)) {
        m_context.show_error(*problem);
        return;
    }
    RecentHistoryStore& history = m_context.history();
    history.remember_manifest_path(earlier);
    history.remember_manifest_path(newer);
    history.remember_picker_location(PickerCategory::CompareEarlierRecord, earlier, true);
    history.remember_picker_location(PickerCategory::CompareNewerRecord, newer, true);
    update_current_operation(u"Compare Versions"_s);
    log_info(u"Compare Versions started"_s, u"compare_started"_s);

    m_progress_panel->show();
    operations.prepare_start(OperationKind::Comparison, u"Starting version comparison..."_s);
    m_last_result.reset();
    m_last_mode = Mode::SavedRecord;
    _reset_compare_result_panel();
    m_result_title->setText(u"Comparison in progress"_s);

    const auto run_id = operations.start(
        OperationKind::Comparison, std::make_unique<ManifestCompareWorker>(earlier, newer),
        run_callbacks<CompareWorkerResultPtr>(Mode::SavedRecord), mode_value(Mode::SavedRecord));
    log_info(u"Saved-record comparison thread starting"_s, u"compare_thread_starting"_s,
             {{u"run_id"_s, run_id_value(run_id)}, {u"workflow_mode"_s, mode_value(Mode::SavedRecord)}});
}

void ComparePage::_compare_live_folders() {
    BackgroundOperations& operations = m_context.operations();
    if (!operations.can_start(OperationKind::Comparison)) {
        return;
    }
    _select_compare_mode(Mode::Live);
    operations.progress().set_owner(COMPARE_PROGRESS_OWNER);
    log_info(u"Live folder comparison requested"_s, u"live_compare_requested"_s);
    if (!fill_folder(m_folder_a_edit, PickerCategory::CompareFolderA, u"Choose Folder A"_s, nullptr) ||
        !fill_folder(m_folder_b_edit, PickerCategory::CompareFolderB, u"Choose Folder B"_s,
                     m_folder_a_edit)) {
        return;
    }
    const QString folder_a = field_text(m_folder_a_edit);
    const QString folder_b = field_text(m_folder_b_edit);
    if (const auto problem = validate_live_compare_request(folder_a, folder_b)) {
        m_context.show_error(*problem);
        return;
    }
    RecentHistoryStore& history = m_context.history();
    history.remember_package_path(folder_a);
    history.remember_package_path(folder_b);
    history.remember_picker_location(PickerCategory::CompareFolderA, folder_a, false);
    history.remember_picker_location(PickerCategory::CompareFolderB, folder_b, false);
    update_current_operation(u"Compare Two Folders"_s);
    log_info(u"Live folder comparison started"_s, u"live_compare_started"_s);

    m_progress_panel->show();
    operations.prepare_start(OperationKind::Comparison, u"Starting live folder comparison..."_s);
    m_last_result.reset();
    m_last_mode = Mode::Live;
    _reset_compare_result_panel();
    m_result_title->setText(u"Live folder comparison in progress"_s);
    m_badge->show();

    const auto run_id = operations.start(
        OperationKind::Comparison, std::make_unique<LiveFolderCompareWorker>(folder_a, folder_b),
        run_callbacks<LiveCompareWorkerResultPtr>(Mode::Live), mode_value(Mode::Live));
    log_info(u"Live-folder comparison thread starting"_s, u"compare_thread_starting"_s,
             {{u"run_id"_s, run_id_value(run_id)}, {u"workflow_mode"_s, mode_value(Mode::Live)}});
}

template <class Result> OperationCallbacks<Result> ComparePage::run_callbacks(Mode mode) {
    OperationCallbacks<Result> callbacks;
    callbacks.started = [this, mode] {
        on_run_started(mode);
    };
    callbacks.completed = [this, mode](const Result& result) {
        on_run_completed(mode, CompareResult(result));
    };
    callbacks.failed = [this, mode](const QString& message) {
        on_run_failed(mode, message);
    };
    if (mode == Mode::Live) {
        callbacks.cancelled = [this] {
            on_run_cancelled();
        };
    }
    callbacks.finished = [this](const OperationOutcome& outcome) {
        on_run_finished(outcome);
    };
    return callbacks;
}

void ComparePage::on_run_started(Mode mode) {
    log_info(
        u"Comparison worker started"_s, u"compare_worker_started"_s,
        {{u"run_id"_s, run_id_value(m_context.operations().slot(OperationKind::Comparison).active_run_id())},
         {u"workflow_mode"_s, mode_value(mode)}});
    m_context.operations().progress().set_status(mode == Mode::Live ? u"Live folder comparison started..."_s
                                                                    : u"Comparison started..."_s);
}

void ComparePage::on_run_completed(Mode mode, const CompareResult& result) {
    RecentHistoryStore& history = m_context.history();
    const auto [old_input, new_input] = result_inputs(result);
    if (mode == Mode::Live) {
        history.remember_package_path(old_input);
        history.remember_package_path(new_input);
    } else {
        history.remember_manifest_path(old_input);
        history.remember_manifest_path(new_input);
    }
    m_context.operations().progress().set_status(u"Comparison finished. Finalizing result..."_s);

    const ManifestComparisonResult& comparison = comparison_of(result);
    qint64 old_issues = 0;
    qint64 new_issues = 0;
    qint64 load_old = 0;
    qint64 load_new = 0;
    qint64 compare_ms = 0;
    qint64 elapsed = 0;
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        old_issues = qint64((*live)->outcome.old_scan_issues.size());
        new_issues = qint64((*live)->outcome.new_scan_issues.size());
        elapsed = (*live)->elapsed_ms;
    } else {
        const auto& saved = std::get<CompareWorkerResultPtr>(result);
        load_old = saved->load_old_manifest_elapsed_ms;
        load_new = saved->load_new_manifest_elapsed_ms;
        compare_ms = saved->compare_elapsed_ms;
        elapsed = saved->elapsed_ms;
    }
    const bool live = mode == Mode::Live;
    log_info(
        live ? u"Compare Two Folders completed"_s : u"Compare Versions completed"_s,
        live ? u"live_compare_completed"_s : u"compare_completed"_s,
        {{u"run_id"_s, run_id_value(m_context.operations().slot(OperationKind::Comparison).active_run_id())},
         {u"workflow_mode"_s, mode_value(mode)},
         {u"status"_s, to_string(comparison.status)},
         {u"old_total_files"_s, comparison.old_total_files},
         {u"new_total_files"_s, comparison.new_total_files},
         {u"added_count"_s, qint64(comparison.added_files.size())},
         {u"removed_count"_s, qint64(comparison.removed_files.size())},
         {u"modified_count"_s, qint64(comparison.modified_files.size())},
         {u"unchanged_count"_s, qint64(comparison.unchanged_files.size())},
         {u"likely_renamed_count"_s, qint64(comparison.likely_renamed_files.size())},
         {u"old_scan_issue_count"_s, old_issues},
         {u"new_scan_issue_count"_s, new_issues},
         {u"load_old_manifest_elapsed_ms"_s, load_old},
         {u"load_new_manifest_elapsed_ms"_s, load_new},
         {u"compare_elapsed_ms"_s, compare_ms},
         {u"elapsed_ms"_s, elapsed},
         {u"internal_error_count"_s, 0}});
}

void ComparePage::on_run_failed(Mode mode, const QString& message) {
    Q_UNUSED(message);
    const bool live = mode == Mode::Live;
    m_context.operations().progress().reset();
    m_context.operations().progress().set_status(
        live ? u"Live folder comparison failed. Finalizing cleanup..."_s
             : u"Comparison failed. Finalizing cleanup..."_s);
    log_exception(
        live ? u"Compare Two Folders failed"_s : u"Compare Versions failed"_s,
        live ? u"live_compare_failed"_s : u"compare_failed"_s,
        {{u"run_id"_s, run_id_value(m_context.operations().slot(OperationKind::Comparison).active_run_id())},
         {u"workflow_mode"_s, mode_value(mode)},
         {u"error_code"_s, u"COMPARE_OPERATION_ERROR"_s},
         {u"reason"_s, u"worker_failed"_s},
         {u"internal_error_count"_s, 1}},
        nullptr);
}

void ComparePage::on_run_cancelled() {
    m_context.operations().progress().reset();
    m_context.operations().progress().set_status(u"Live folder comparison cancelled."_s);
    log_info(
        u"Live folder comparison cancelled"_s, u"live_compare_cancelled"_s,
        {{u"run_id"_s, run_id_value(m_context.operations().slot(OperationKind::Comparison).active_run_id())},
         {u"workflow_mode"_s, u"live"_s}});
}

void ComparePage::on_run_finished(const OperationOutcome& outcome) {
    const Mode mode = outcome.mode == u"live"_s ? Mode::Live : Mode::SavedRecord;
    const bool live = mode == Mode::Live;
    if (live) {
        m_progress_panel->hide();
    }
    if (outcome.has_result()) {
        std::optional<CompareResult> result;
        if (const auto* saved = outcome.result_as<CompareWorkerResultPtr>()) {
            result = CompareResult(*saved);
        } else if (const auto* live_result = outcome.result_as<LiveCompareWorkerResultPtr>()) {
            result = CompareResult(*live_result);
        }
        if (result) {
            m_last_result = result;
            m_last_mode = mode;
            m_context.operations().progress().mark_complete();
            _apply_compare_result_panel(*result);
            if (live) {
                m_context.operations().progress().set_status(
                    comparison_of(*result).status == ComparisonStatus::IDENTICAL
                        ? u"Live folder comparison complete: no changes found."_s
                        : u"Live folder comparison complete: changes found."_s);
            } else {
                m_context.operations().progress().set_status(u"Complete."_s);
            }
            m_context.focus_result_panel(PageContext::ComparePage, m_result_panel, m_scroll);
            return;
        }
    }
    if (live && !outcome.error) {
        m_context.operations().progress().reset();
        m_result_title->setText(u"Live comparison cancelled"_s);
        m_result_title->show();
        _apply_compare_coverage(std::nullopt);
        m_context.operations().progress().set_status(u"Live folder comparison cancelled."_s);
        return;
    }
    m_context.operations().progress().reset();
    m_result_title->setText(u"Comparison failed"_s);
    m_result_title->show();
    _apply_compare_coverage(std::nullopt);
    const QString error = outcome.error.value_or(QString());
    m_context.operations().progress().set_status(live ? u"Live folder comparison failed."_s
                                                      : u"Version comparison failed."_s);
    m_context.show_error(live ? u"Live folder comparison failed: "_s + error
                              : u"Saved record comparison failed: "_s + error);
}

// ---- Result display --------------------------------------------------------------------------------

void ComparePage::_reset_compare_result_panel() {
    const bool live = m_selected_mode == Mode::Live;
    m_result_title->setText(live ? u"Run Compare to see folder differences."_s
                                 : u"Comparison result will appear here"_s);
    m_result_title->show();
    m_badge->hide();
    m_counts_label->setText(INITIAL_COUNTS);
    for (TinyMetricCard* card : std::as_const(m_cards)) {
        card->set_value(u"Unknown"_s);
    }
    m_model->clear();
    m_empty_label->setText(LIVE_EMPTY_TEXT);
    m_empty_label->setVisible(live);
    for (QPushButton* button : {m_csv_button, m_html_button, m_details_button, m_live_cancel_button}) {
        button->setEnabled(false);
    }
    _apply_compare_coverage(std::nullopt);
    place_saved_result_heading();
}

void ComparePage::_apply_compare_result_panel(const CompareResult& result) {
    const Mode mode = result_is_live(result) ? Mode::Live : Mode::SavedRecord;
    _select_compare_mode(mode, /*finishing=*/true);
    const bool live = mode == Mode::Live;
    const ManifestComparisonResult& comparison = comparison_of(result);

    // Part of a side that could not be read, now or when its record was made, leaves "no change" unproven.
    const std::optional<CoverageLedger>& ledger = ledger_of(result);
    const bool complete =
        live ? !ledger || std::none_of(ledger->entries().begin(), ledger->entries().end(),
                                       [](const CoverageEntry& entry) {
                                           return entry.category != CoverageCategory::EXCLUDED;
                                       })
             : !ledger || ledger->entries().empty();
    m_result_title->setText(comparison.status != ComparisonStatus::IDENTICAL ? u"Changes Detected"_s
                            : complete                                       ? u"No Changes Detected"_s
                                                                             : u"Comparison Incomplete"_s);
    m_result_title->setVisible(!live);
    m_badge->hide();

    const qint64 added = qint64(comparison.added_files.size());
    const qint64 removed = qint64(comparison.removed_files.size());
    const qint64 modified = qint64(comparison.modified_files.size());
    const qint64 renamed = qint64(comparison.likely_renamed_files.size());
    const qint64 unchanged = qint64(comparison.unchanged_files.size());
    const QString counts =
        live ? u"Folder A: %1 | Folder B: %2 | Added: %3 | Removed: %4 | Modified: %5 | Possible "
               u"rename/move: %6 | "
               u"Unchanged: %7"_s
             : u"Old: %1 | New: %2 | Added: %3 | Removed: %4 | Modified: %5 | Possible Rename/Move: %6 | "
               u"Unchanged: %7"_s;
    m_counts_label->setText(counts.arg(comparison.old_total_files)
                                .arg(comparison.new_total_files)
                                .arg(added)
                                .arg(removed)
                                .arg(modified)
                                .arg(renamed)
                                .arg(unchanged));
    const qint64 values[] = {
        comparison.old_total_files, comparison.new_total_files, added, removed, modified, renamed, unchanged};
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->set_value(QString::number(values[i]));
    }

    m_model->set_rows(comparison_table_rows(table_rows_of(result)));
    fit_change_column();

    _apply_compare_coverage(live ? build_live_compare_coverage_display(ledger_of(result))
                                 : build_saved_record_compare_coverage_display(ledger_of(result)));

    if (live) {
        if (added + removed + modified + renamed == 0) {
            m_empty_label->setText(
                unchanged > 0 ? u"No file differences. Unchanged files are listed below."_s
                              : u"Both folders contain no files; there are no file rows to display."_s);
            m_empty_label->show();
        } else {
            m_empty_label->setVisible(m_model->rowCount() == 0);
        }
    } else {
        m_empty_label->hide();
    }

    const bool current = _has_current_comparison_result();
    for (QPushButton* button : {m_csv_button, m_html_button, m_details_button}) {
        button->setEnabled(current);
    }
    place_saved_result_heading();
}

void ComparePage::_apply_compare_coverage(const std::optional<CheckCoverageDisplay>& display) {
    if (!display) {
        m_coverage->reset();
        return;
    }
    m_coverage->show_display(*display);
}

// A live comparison's coverage warning in short; the label keeps the whole text as its tool tip.
QString ComparePage::shown_warning(const QString& warning) const {
    if (m_selected_mode == Mode::Live) {
        if (warning.startsWith(u"Coverage evidence is unavailable"_s)) {
            return u"Coverage evidence is unavailable; full folder coverage cannot be confirmed."_s;
        }
        if (warning.startsWith(u"Coverage is incomplete"_s)) {
            return u"Incomplete coverage: added/removed reflect captured inventories only."_s;
        }
    }
    return warning;
}

bool ComparePage::_has_current_comparison_result() const {
    return _has_current_comparison_result(m_last_result, m_selected_mode);
}

bool ComparePage::_has_current_comparison_result(const std::optional<CompareResult>& result,
                                                 Mode mode) const {
    if (!result || !m_last_result || !same_result(*result, *m_last_result) || mode != m_selected_mode) {
        return false;
    }
    const OperationSlot& slot = m_context.operations().slot(OperationKind::Comparison);
    if (m_context.operations().is_busy() || slot.holds_thread() || slot.has_pending_outcome() ||
        slot.cancel_requested()) {
        return false;
    }
    if (m_last_mode != mode || result_is_live(*result) != (mode == Mode::Live)) {
        return false;
    }
    const auto [first, second] = mode_inputs(mode);
    if (first.isEmpty() || second.isEmpty()) {
        return false;
    }
    const auto [old_input, new_input] = result_inputs(*result);
    return compare_input_key(first) == compare_input_key(old_input) &&
           compare_input_key(second) == compare_input_key(new_input);
}

void ComparePage::_open_compare_details_dialog() {
    if (!_has_current_comparison_result()) {
        return;
    }
    if (m_details_dialog) {
        m_details_dialog->close();
    }
    auto* dialog = new ComparisonResultsDialog(mode_name(m_selected_mode), comparison_of(*m_last_result),
                                               &m_context.window_widget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_details_dialog = dialog;
    dialog->open();
}

// ---- Exports ---------------------------------------------------------------------------------------

void ComparePage::_save_compare_csv() {
    if (m_context.operations().is_busy()) {
        return;
    }
    m_context.operations().progress().set_owner(COMPARE_PROGRESS_OWNER);
    log_info(u"Comparison CSV export requested"_s, u"comparison_csv_export_requested"_s);
    update_current_operation(u"Save Comparison CSV"_s);
    const auto back_to_none = qScopeGuard([] { update_current_operation(u"None"_s); });
    const std::optional<CompareResult> captured = m_last_result;
    const Mode mode = m_selected_mode;
    if (!_has_current_comparison_result(captured, mode)) {
        m_context.show_error(u"No completed comparison results are available to export."_s);
        return;
    }
    const bool live = mode == Mode::Live;
    const auto destination = choose_export_destination(
        m_context,
        SaveExportDialog{u"Save Comparison CSV"_s,
                         live ? u"live_folder_comparison.csv"_s : u"saved_versions_comparison.csv"_s,
                         u"CSV Files (*.csv);;All Files (*)"_s, QString()});
    if (!destination) {
        return;
    }
    if (!_has_current_comparison_result(captured, mode)) {
        m_context.show_error(
            u"Comparison inputs or mode changed; run the selected comparison before exporting."_s);
        return;
    }
    std::vector<QString> protected_roots;
    if (live) {
        const auto [folder_a, folder_b] = result_inputs(*captured);
        protected_roots = {folder_a, folder_b};
    }
    try {
        export_comparison_csv(comparison_of(*captured), destination->path, destination->overwrite,
                              protected_roots);
    } catch (const Error& error) {
        m_context.show_error(u"Comparison CSV export failed: "_s + error.message(), std::current_exception());
        return;
    }
    finish_export(m_context, destination->path, u"Comparison CSV exported successfully."_s);
}

void ComparePage::_save_compare_html() {
    if (m_context.operations().is_busy()) {
        return;
    }
    m_context.operations().progress().set_owner(COMPARE_PROGRESS_OWNER);
    const auto back_to_none = qScopeGuard([] { update_current_operation(u"None"_s); });
    const std::optional<CompareResult> captured = m_last_result;
    const Mode mode = m_selected_mode;
    if (!_has_current_comparison_result(captured, mode)) {
        m_context.show_error(
            u"No completed, current comparison result is available. Run the selected comparison "
            u"before saving HTML."_s);
        return;
    }
    update_current_operation(u"Save HTML Report"_s);
    const bool live = mode == Mode::Live;
    const auto destination = choose_export_destination(
        m_context, SaveExportDialog{u"Save HTML Report"_s,
                                    live ? u"live_folder_comparison_report.html"_s
                                         : u"saved_versions_comparison_report.html"_s,
                                    u"HTML Files (*.html);;All Files (*)"_s, QString()});
    if (!destination) {
        return;
    }
    if (!_has_current_comparison_result(captured, mode)) {
        m_context.show_error(
            u"Comparison inputs or mode changed while choosing a destination. Run the selected "
            u"comparison before saving HTML."_s);
        return;
    }
    if (result_is_live(*captured) != live) {
        m_context.show_error(
            u"The selected comparison result does not match the active mode. Run Compare again "
            u"before saving HTML."_s);
        return;
    }
    const ManifestComparisonResult& comparison = comparison_of(*captured);
    const auto [old_input, new_input] = result_inputs(*captured);
    ComparisonHtmlReportData report_data{
        comparison, live ? COMPARISON_MODE_LIVE_FOLDERS : COMPARISON_MODE_SAVED_VERSIONS,
        comparison.old_package_name + u" \u2014 "_s + old_input,
        comparison.new_package_name + u" \u2014 "_s + new_input, live ? ledger_of(*captured) : std::nullopt};
    try {
        const QString html =
            render_comparison_html(report_data, QDateTime::currentDateTimeUtc(), application_version());
        export_comparison_html(html, destination->path, destination->overwrite, {old_input, new_input});
    } catch (const Error& error) {
        m_context.show_error(u"HTML report export failed: "_s + error.message(), std::current_exception());
        return;
    }
    finish_export(m_context, destination->path, u"HTML report exported successfully."_s);
}

// ---- Fitting ---------------------------------------------------------------------------------------

bool ComparePage::is_compact() const {
    return m_context.window_widget().width() < COMPACT_WORKFLOW_WIDTH;
}

void ComparePage::_fit_compare_page_layout() {
    const bool compact = is_compact();
    const bool live = m_selected_mode == Mode::Live;
    place_heading(!compact ? HeadingArrangement::Wide
                           : (live ? HeadingArrangement::CompactLive : HeadingArrangement::CompactSaved));
    m_help->set_button_text(compact ? u"Help"_s : u"What does this mean?"_s);
    place_cards(compact);
    m_compact_hint->setVisible(compact);

    const int row_height =
        !compact ? ROW_HEIGHT : (live ? COMPACT_LIVE_ROW_HEIGHT : COMPACT_SAVED_ROW_HEIGHT);
    m_table->verticalHeader()->setDefaultSectionSize(row_height);
    m_table->setMinimumHeight(compact ? 120 : 5 * row_height + 40);

    QLayout* content = m_scroll->widget()->layout();
    content->setContentsMargins(compact ? QMargins(10, 8, 10, 10) : QMargins(16, 14, 16, 16));
    content->setSpacing(compact ? 8 : 12);
    m_result_layout->setContentsMargins(compact ? QMargins(10, 8, 10, 8) : QMargins(14, 12, 14, 12));

    if (m_progress_layout) {
        QWidget* status = m_context.operations().progress().status_label(COMPARE_PROGRESS_OWNER);
        QWidget* bar = m_context.operations().progress().progress_bar(COMPARE_PROGRESS_OWNER);
        const bool saved = !live;
        if (status) {
            m_progress_layout->setStretchFactor(status, saved ? 5 : 1);
        }
        if (bar) {
            m_progress_layout->setStretchFactor(bar, 1);
        }
    }
    fit_path_columns();
    place_saved_result_heading();
    m_tabs->schedule_fit();
}

void ComparePage::place_heading(HeadingArrangement arrangement) {
    if (m_heading_arrangement == arrangement) {
        return;
    }
    m_heading_arrangement = arrangement;
    m_heading_text->removeWidget(m_subheading);
    m_heading_layout->removeWidget(m_subheading);
    m_heading_second_layout->removeWidget(m_subheading);
    m_heading_tools->removeWidget(m_guidance_toggle);
    m_heading_tools->removeWidget(m_help);
    m_heading_second_layout->removeWidget(m_guidance_toggle);
    m_heading_second_layout->removeWidget(m_help);
    while (m_heading_second_layout->count() > 0) {
        delete m_heading_second_layout->takeAt(0);
    }
    switch (arrangement) {
    case HeadingArrangement::Wide:
        m_heading_text->addWidget(m_subheading);
        m_heading_tools->addWidget(m_guidance_toggle);
        m_heading_tools->addWidget(m_help);
        m_heading_second_row->hide();
        break;
    case HeadingArrangement::CompactLive:
        m_heading_layout->insertWidget(1, m_subheading);
        m_heading_tools->addWidget(m_guidance_toggle);
        m_heading_tools->addWidget(m_help);
        m_heading_second_row->hide();
        break;
    case HeadingArrangement::CompactSaved:
        m_heading_second_layout->addWidget(m_subheading, 1);
        m_heading_second_layout->addWidget(m_guidance_toggle);
        m_heading_second_layout->addWidget(m_help);
        m_heading_second_row->show();
        break;
    }
    const bool live = m_selected_mode == Mode::Live;
    m_subheading->setText(
        live ? u"Compare the files in two current folders."_s
             : (is_compact() ? u"Earlier vs Newer Saved Records."_s
                             : u"Compare two recorded folder states; current folders are not scanned."_s));
    m_subheading->setVisible(m_context.guidance().enabled());
}

void ComparePage::place_cards(bool compact) {
    const bool live = m_selected_mode == Mode::Live;
    const bool to_more = compact && !live;
    if (m_cards_compact == compact && m_more_counts->isVisibleTo(m_more_counts->parentWidget()) == to_more) {
        return;
    }
    m_cards_compact = compact;
    for (TinyMetricCard* card : std::as_const(m_cards)) {
        m_cards_layout->removeWidget(card);
        m_more_counts_layout->removeWidget(card);
    }
    const std::set<int> side_cards{OldFilesCard, NewFilesCard, RenamedCard};
    for (int i = 0; i < m_cards.size(); ++i) {
        TinyMetricCard* card = m_cards[i];
        const bool side = side_cards.contains(i);
        if (side && to_more) {
            card->setParent(m_more_counts_host);
            m_more_counts_layout->addWidget(card);
            card->show();
            continue;
        }
        card->setParent(m_cards_host);
        m_cards_layout->addWidget(card);
        card->setVisible(!(side && compact && live));
    }
    m_more_counts->setVisible(to_more);
}

void ComparePage::place_saved_result_heading() {
    const bool into_row = m_selected_mode == Mode::SavedRecord && m_last_result &&
                          !result_is_live(*m_last_result) && m_progress_layout != nullptr;
    WorkflowProgressPanels& progress = m_context.operations().progress();
    QLabel* status = progress.status_label(COMPARE_PROGRESS_OWNER);
    QProgressBar* bar = progress.progress_bar(COMPARE_PROGRESS_OWNER);
    if (into_row != m_saved_heading_in_progress_row) {
        m_saved_heading_in_progress_row = into_row;
        if (into_row) {
            m_title_row->removeWidget(m_result_title);
            m_progress_layout->insertWidget(1, m_result_title, 1);
        } else {
            m_progress_layout->removeWidget(m_result_title);
            m_title_row->insertWidget(0, m_result_title, 1);
        }
    }
    if (status) {
        status->setVisible(!into_row);
    }
    if (bar) {
        bar->setVisible(!into_row);
    }
}

void ComparePage::fit_change_column() {
    const QFontMetrics metrics(m_table->font());
    const QFontMetrics header_metrics(m_table->horizontalHeader()->font());
    int width = header_metrics.horizontalAdvance(m_model->headerData(0, Qt::Horizontal).toString()) + 28;
    std::set<QString> labels;
    for (const QStringList& row : m_model->rows()) {
        labels.insert(row.value(0));
        if (labels.size() >= 5) {
            break;
        }
    }
    for (const QString& label : labels) {
        width = std::max(width, metrics.horizontalAdvance(label) + 24);
    }
    m_table->horizontalHeader()->resizeSection(0, width);
}

void ComparePage::fit_path_columns() {
    if (m_path_columns_user_resized) {
        return;
    }
    const int available = m_table->viewport()->width();
    const int width = std::max(PATH_COLUMN_MINIMUM, int((available - 190) * 0.31));
    m_fitting_path_columns = true;
    m_table->horizontalHeader()->resizeSection(1, width);
    m_table->horizontalHeader()->resizeSection(2, width);
    m_fitting_path_columns = false;
}

void ComparePage::copy_current_cell() const {
    const QModelIndex index = m_table->currentIndex();
    if (!index.isValid()) {
        return;
    }
    const QString tool_tip = index.data(Qt::ToolTipRole).toString();
    QApplication::clipboard()->setText(tool_tip.isEmpty() ? index.data(Qt::DisplayRole).toString()
                                                          : tool_tip);
}

void ComparePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sync_mode_from_window();
    _fit_compare_page_layout();
}

void ComparePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fit_compare_page_layout();
}

} // namespace norvale

/*
 * Runs the Verify Folder page, which compares a folder with a Saved Record through a background
 * ManifestVerifyWorker and shows the outcome. Inputs come from typing, the Browse pickers, drops,
 * PageLinks offers or the guided post-copy dialog; _verify_manifest fills blank fields with
 * pickers, and start_verification validates, records history and starts the run, ending in
 * on_run_finished. apply_state sets the title, badge, tone and counts for each panel state, and
 * show_result adds a finished result. m_last_result is the shown result and m_export_result the
 * one reports may save; exports act only while both are the same object and still match the typed
 * paths.
 */
#include "ui/verify/verify_page.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "diagnostics/version.h"
#include "reports/report_errors.h"
#include "reports/verification_csv.h"
#include "reports/verification_html_report.h"
#include "support/error.h"
#include "support/path_resolution.h"
#include "ui/help/action_dialog.h"
#include "ui/help/context_help_panel.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/style_property.h"
#include "ui/theme/theme.h"
#include "ui/verify/verification_findings_model.h"
#include "ui/verify/verification_findings_table.h"
#include "ui/widgets/breakpoints.h"
#include "ui/widgets/expandable_details.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/page_heading.h"
#include "ui/widgets/path_input_row.h"
#include "ui/widgets/previous_inputs_notice.h"
#include "ui/widgets/recent_paths.h"
#include "ui/widgets/table_actions.h"
#include "ui/widgets/tiny_metric_card.h"
#include "ui/widgets/workflow_scroll.h"
#include "ui/widgets/wrapping_layout.h"
#include "workflows/guidance_rules.h"
#include "workflows/help_topics.h"
#include "workflows/post_copy_verify.h"
#include "workflows/recent_history_store.h"
#include "workflows/recipient_report.h"
#include "workflows/verify_service.h"
#include "workflows/workflow_errors.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Qt filter syntax: filters are separated by ;; and the first one is selected when the dialog
// opens.
const QString SAVED_RECORD_FILTER = u"Saved Record (*.json);;JSON Files (*.json);;All Files (*)"_s;
// Action id of the guided dialog's Continue button; the dialog callback compares the chosen id
// with it.
const QString POST_COPY_CONTINUE = u"continue"_s;
// From this window width up, the input groups sit side by side, the cards share one row and the
// File column is set to 180 pixels.
constexpr int WIDE_INPUTS_WIDTH = 1100;

// Indexed in step with CARD_TONES, with the counts from verify_card_counts and with the index
// given to verify_card_value_color, so this order is the order of the cards.
const std::array<QString, 6> CARD_TITLES = {u"Expected Files"_s, u"Actual Files"_s,     u"Matched Files"_s,
                                            u"Missing Files"_s,  u"Unexpected Files"_s, u"Modified Files"_s};
const std::array<QString, 6> CARD_TONES = {u"neutral"_s, u"neutral"_s,  u"added"_s,
                                           u"removed"_s, u"modified"_s, u"modified"_s};

struct ToneTint {
    QString background;
    QString border;
};

// Maps a state tone to panel colours. Mismatch and error share the fail colours, and incomplete
// and rejected share the warning ones. Any other tone, including an empty one, gets the plain
// result panel colours.
ToneTint tone_tint(const QString& tone) {
    if (tone == u"pass"_s) {
        return {THEME.pass_panel_background, THEME.verify_pass_panel_border};
    }
    if (tone == u"mismatch"_s || tone == u"error"_s) {
        return {THEME.verify_fail_panel_background, THEME.verify_fail_panel_border};
    }
    if (tone == u"incomplete"_s || tone == u"rejected"_s) {
        return {THEME.verify_warn_panel_background, THEME.verify_warn_panel_border};
    }
    if (tone == u"cancelled"_s) {
        return {THEME.verify_cancelled_panel_background, THEME.verify_cancelled_panel_border};
    }
    if (tone == u"running"_s) {
        return {THEME.verify_running_panel_background, THEME.verify_running_panel_border};
    }
    return {THEME.result_panel_background, THEME.result_panel_border};
}

// Compares like paths: case is folded only where the file system ignores it.
QString normalized_input_path(const QString& path) {
    QString resolved = resolved_user_path(path);
#ifdef Q_OS_WIN
    // For example, D:\Pkg and d:\pkg then compare equal.
    return resolved.toLower();
#else
    return resolved;
#endif
}

// The object name is what the page's style sheets select, as set_tone does with
// #verifyResultPanel.
QFrame* make_panel(const QString& object_name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(object_name);
    return panel;
}

// The role property defaults to secondary and the accessible name to the visible text. Callers
// override either where needed, as the Cancel button does.
QPushButton* make_button(const QString& text, QWidget* parent, const QString& role = u"secondary"_s) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("role", role);
    button->setAccessibleName(text);
    return button;
}

LogValue ms_value(qint64 value) {
    return LogValue(value);
}

} // namespace

// The panels are built before register_controls and apply_state, which reach into their widgets.
// apply_state(Ready) sets the first title, cards and table state. _update_run_enabled then applies
// the rules just registered. The first layout fit uses the current window width, since no resize
// has been seen yet.
VerifyPage::VerifyPage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"verifyPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"verifyScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"verifyScrollContent"_s);
    m_page_layout = new QVBoxLayout(content);
    m_page_layout->setContentsMargins(16, 16, 16, 16);
    m_page_layout->setSpacing(14);
    m_page_layout->addWidget(build_heading_panel(content));
    m_page_layout->addWidget(build_inputs_panel(content));
    m_page_layout->addWidget(build_result_panel(content));
    m_page_layout->addWidget(build_findings_panel(content));
    m_page_layout->addWidget(build_reports_panel(content));
    // The stretch keeps the panels at the top when they are shorter than the scroll area.
    m_page_layout->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    configure_workflow_scroll(m_scroll);

    register_controls();
    connect_links();
    install_findings_actions();
    accept_dropped_paths();
    offer_recent_paths(m_folder_edit, m_context.history(), RecentPathKind::Folders);
    offer_recent_paths(m_record_edit, m_context.history(), RecentPathKind::SavedRecords);
    apply_state(VerifyPanelState::Ready);
    m_context.operations()._update_run_enabled();
    // The window's resize events reach eventFilter, which fits the page to each new width.
    m_context.window_widget().installEventFilter(this);
    _fit_verify_page_layout(m_context.window_widget().width());
}

// The window forgets this page as an event filter by itself when the page goes away (which may be while
// the window, and so the context, is being destroyed).
VerifyPage::~VerifyPage() = default;

// Grid: the icon spans rows 0 and 1, the title takes the stretching column 1, and the guidance
// toggle and help button sit at columns 2 and 3. The subheading fills row 1 from column 1.
// _fit_verify_page_layout moves the icon and subheading for narrow windows.
QWidget* VerifyPage::build_heading_panel(QWidget* parent) {
    m_heading_panel = make_panel(u"verifyHeadingPanel"_s, parent);
    m_heading_layout = new QGridLayout(m_heading_panel);
    m_heading_layout->setContentsMargins(16, 12, 16, 12);
    m_heading_layout->setHorizontalSpacing(12);
    m_heading_layout->setVerticalSpacing(4);

    m_heading_icon = make_heading_icon(u"verifyHeadingIcon"_s, m_heading_panel);
    m_heading_icon->setProperty("keepIntrinsicWidth", true);
    m_heading_icon->setPixmap(make_glyph_pixmap(u"verify"_s, QColor(THEME.verify_glyph), 22));
    m_heading_icon->setStyleSheet(
        u"#verifyHeadingIcon { background: %1; border-radius: 20px; }"_s.arg(THEME.verify_teal));
    m_heading_icon->setAccessibleName(u"Verify Folder icon"_s);

    m_heading_title = make_page_title(u"Verify Folder"_s, u"teal"_s, m_heading_panel,
                                      LabelOption::WordWrap | LabelOption::PlainText);
    m_subheading = make_page_description(u"Compare a current folder with an earlier Saved Record."_s,
                                         m_heading_panel, LabelOption::WordWrap | LabelOption::PlainText);
    m_context.guidance().register_optional_guidance(m_subheading);

    m_guidance_toggle = make_guidance_toggle(u"verifyGuidanceToggle"_s, m_heading_panel);
    m_context.guidance().register_toggle(m_guidance_toggle);

    m_help = build_context_help_panel(
        {u"verify.manifest"_s, u"verify.sha256"_s, u"verify.exact_match"_s, u"verify.mismatch"_s},
        u"What does this mean?"_s, m_heading_panel);
    m_help->button()->setToolTip(u"Explain Verify Folder requirements and results."_s);

    m_heading_layout->addWidget(m_heading_icon, 0, 0, 2, 1, Qt::AlignTop);
    m_heading_layout->addWidget(m_heading_title, 0, 1);
    m_heading_layout->addWidget(m_guidance_toggle, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    m_heading_layout->addWidget(m_help, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    m_heading_layout->addWidget(m_subheading, 1, 1, 1, 3);
    // The help text opens under the whole heading, not inside the button's column.
    m_heading_layout->addWidget(m_help->label(), 2, 0, 1, 4);
    m_heading_layout->setColumnStretch(1, 1);
    return m_heading_panel;
}

QWidget* VerifyPage::build_inputs_panel(QWidget* parent) {
    m_inputs_panel = make_panel(u"verifyInputsPanel"_s, parent);
    auto* layout = new QVBoxLayout(m_inputs_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // The lambda sets the field and Browse button through its reference parameters, so the calls
    // below fill the members. An empty tool tip leaves the field without one.
    auto make_group = [this](const QString& title, QLineEdit*& edit, QPushButton*& browse,
                             const QString& placeholder, const QString& tool_tip) {
        auto* group = new QWidget(m_inputs_panel);
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(
            make_label(title, u"sectionTitle"_s, group, LabelOption::WordWrap | LabelOption::PlainText));
        edit = new QLineEdit(group);
        edit->setObjectName(u"pathInput"_s);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(title);
        edit->setClearButtonEnabled(true);
        if (!tool_tip.isEmpty()) {
            edit->setToolTip(tool_tip);
        }
        browse = make_button(u"Browse"_s, group);
        // Screen readers hear, for example, Browse for Saved Record, not two identical Browse
        // buttons.
        browse->setAccessibleName(u"Browse for "_s + title);
        // The two groups sit side by side on wide windows, so each row keeps its button beside the field down
        // to a half-width group, as the Check and Compare rows do.
        auto* row = new PathInputRow(edit, browse, group);
        row->set_compact_browse(true);
        column->addWidget(row);
        return group;
    };
    QWidget* folder_group =
        make_group(u"Folder to verify"_s, m_folder_edit, m_folder_browse, u"Folder to verify"_s, QString());
    QWidget* record_group = make_group(
        u"Saved Record"_s, m_record_edit, m_record_browse, u"Saved record (.json)"_s,
        u"A saved record of file fingerprints.\n"_s + get_help_topic(u"verify.manifest"_s).what_to_do_next);
    m_folder_edit->setObjectName(u"pathInput"_s);
    m_folder_browse->setObjectName(u"verifyFolderBrowseButton"_s);
    m_record_browse->setObjectName(u"verifyRecordBrowseButton"_s);

    // Direction and spacing change with the window width in _fit_verify_page_layout.
    m_groups_layout = new QBoxLayout(QBoxLayout::LeftToRight);
    m_groups_layout->setSpacing(12);
    m_groups_layout->addWidget(folder_group, 1);
    m_groups_layout->addWidget(record_group, 1);
    layout->addLayout(m_groups_layout);

    auto* actions = new QWidget(m_inputs_panel);
    auto* flow = new WrappingLayout(actions, 8);
    m_verify_button = make_button(u"Verify Folder"_s, actions, u"primary"_s);
    m_verify_button->setObjectName(u"verifyRunButton"_s);
    m_verify_button->setProperty("accent", u"teal"_s);
    m_cancel_button = make_button(u"Cancel"_s, actions);
    m_cancel_button->setObjectName(u"verifyCancelButton"_s);
    m_cancel_button->setAccessibleName(u"Cancel Verification"_s);
    m_cancel_button->setShortcut(QKeySequence(u"Alt+C"_s));
    m_cancel_button->setToolTip(
        u"Cancel verification (Alt+C). Stops at the next safe checkpoint; the current "
        u"filesystem operation may need to finish."_s);
    // Disabled until a verification runs; register_controls hands it to the operations' cancel
    // handling.
    m_cancel_button->setEnabled(false);
    m_post_copy_button = make_button(u"Guided Post-Copy Verify"_s, actions);
    m_post_copy_button->setObjectName(u"verifyPostCopyButton"_s);
    flow->addWidget(m_verify_button);
    flow->addWidget(m_cancel_button);
    flow->addWidget(m_post_copy_button);
    layout->addWidget(actions);

    // Built by the shared progress tracker under this page's owner key, and hidden until a state
    // view asks for it.
    m_progress_panel = m_context.operations().progress().build_panel(VERIFY_PROGRESS_OWNER, m_inputs_panel);
    m_progress_panel->setVisible(false);
    layout->addWidget(m_progress_panel);

    connect(m_folder_browse, &QPushButton::clicked, this, [this] {
        // An empty string means the picker was cancelled, and the field keeps its text. The last
        // argument of remember_picker_location is false for folders and true for saved records
        // everywhere on this page.
        const QString chosen = choose_folder(u"Choose Folder"_s);
        if (!chosen.isEmpty()) {
            m_folder_edit->setText(chosen);
            m_context.history().remember_picker_location(PickerCategory::VerifyPackageFolder, chosen, false);
        }
    });
    connect(m_record_browse, &QPushButton::clicked, this, [this] {
        const QString chosen = choose_saved_record(u"Choose Saved Record"_s);
        if (!chosen.isEmpty()) {
            m_record_edit->setText(chosen);
            m_context.history().remember_picker_location(PickerCategory::VerifySavedRecord, chosen, true);
        }
    });
    for (QLineEdit* field : {m_folder_edit, m_record_edit}) {
        // Both fields feed the Verify button's start rule and the check that the shown result
        // still matches the inputs, so each edit re-evaluates both.
        connect(field, &QLineEdit::textChanged, this, [this] {
            // Even an edit back to the same path withdraws the exports until the next verification.
            withdraw_export_result();
            m_context.operations()._update_run_enabled();
            mark_result_inputs();
        });
    }
    connect(m_verify_button, &QPushButton::clicked, this, &VerifyPage::_verify_manifest);
    connect(m_post_copy_button, &QPushButton::clicked, this, &VerifyPage::_start_guided_post_copy_verify);
    return m_inputs_panel;
}

QWidget* VerifyPage::build_result_panel(QWidget* parent) {
    m_result_panel = make_panel(u"verifyResultPanel"_s, parent);
    // The panel and its title accept keyboard focus; on_run_finished passes one or the other to
    // focus_result_panel.
    m_result_panel->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(m_result_panel);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);

    auto* title_row = new QHBoxLayout();
    title_row->setSpacing(10);
    m_result_title = make_label(QString(), u"verifyResultTitle"_s, m_result_panel,
                                LabelOption::WordWrap | LabelOption::PlainText);
    m_result_title->setFocusPolicy(Qt::TabFocus);
    m_badge = new QLabel(m_result_panel);
    m_badge->setObjectName(u"verifyStatusBadge"_s);
    m_badge->setProperty("keepIntrinsicWidth", true);
    m_badge->setAccessibleName(u"Verification status"_s);
    m_badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    title_row->addWidget(m_result_title, 1);
    title_row->addWidget(m_badge, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(title_row);

    m_previous_inputs_notice = make_previous_inputs_notice(u"verifyPreviousInputsNotice"_s, m_result_panel);
    layout->addWidget(m_previous_inputs_notice);
    m_result_message = make_label(QString(), u"verifyResultMessage"_s, m_result_panel,
                                  LabelOption::WordWrap | LabelOption::PlainText);
    layout->addWidget(m_result_message);

    auto* cards = new QWidget(m_result_panel);
    m_cards_layout = new QGridLayout(cards);
    m_cards_layout->setContentsMargins(0, 0, 0, 0);
    m_cards_layout->setSpacing(8);
    // Every card starts at Unknown. place_cards(true) puts all six in one row, and the first
    // layout fit may move them into two rows of three.
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        m_cards[i] = build_tiny_metric_card(CARD_TITLES[i], u"Unknown"_s, CARD_TONES[i], cards);
        m_cards[i]->setAccessibleName(CARD_TITLES[i]);
    }
    place_cards(true);
    layout->addWidget(cards);

    m_coverage_warning = make_label(QString(), u"verifyCoverageWarning"_s, m_result_panel,
                                    LabelOption::WordWrap | LabelOption::PlainText);
    m_coverage_warning->setStyleSheet(themed_sheet(u"color: @verify_warning_value@;"_s));
    // Starts hidden; set_warning in build_reports_panel attaches it to the coverage labels.
    m_coverage_warning->setVisible(false);
    layout->addWidget(m_coverage_warning);
    return m_result_panel;
}

QWidget* VerifyPage::build_findings_panel(QWidget* parent) {
    m_findings_panel = make_panel(u"verifyFindingsPanel"_s, parent);
    auto* layout = new QVBoxLayout(m_findings_panel);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(make_label(u"Findings"_s, u"sectionTitle"_s, m_findings_panel,
                                 LabelOption::WordWrap | LabelOption::PlainText));
    // Shown in place of the table whenever the model has no rows; its text depends on the badge.
    m_findings_empty = make_label(QString(), u"helperText"_s, m_findings_panel,
                                  LabelOption::WordWrap | LabelOption::PlainText);
    m_findings_empty->setAccessibleName(u"Findings status"_s);
    layout->addWidget(m_findings_empty);
    m_table = new VerificationFindingsTable(m_findings_panel);
    layout->addWidget(m_table);
    return m_findings_panel;
}

QWidget* VerifyPage::build_reports_panel(QWidget* parent) {
    auto* panel = make_panel(u"verifyReportsPanel"_s, parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(make_label(u"Save Reports"_s, u"sectionTitle"_s, panel,
                                 LabelOption::WordWrap | LabelOption::PlainText));

    auto* buttons = new QWidget(panel);
    auto* flow = new WrappingLayout(buttons, 8);
    m_csv_button = make_button(u"Save CSV Report"_s, buttons);
    m_csv_button->setObjectName(u"verifySaveCsvButton"_s);
    m_text_button = make_button(u"Save Readable Text Report"_s, buttons);
    m_text_button->setObjectName(u"verifySaveTextButton"_s);
    m_text_button->setToolTip(
        u"Save the complete human-readable text summary for the completed Verify result."_s);
    m_html_button = make_button(u"Save HTML Report"_s, buttons);
    m_html_button->setObjectName(u"verifySaveHtmlButton"_s);
    m_html_button->setToolTip(
        u"Save a completed, current Saved Record Verify result as an offline report. Paths "
        u"may contain sensitive information."_s);
    // The exports start disabled. After register_controls, their enabled state follows
    // _has_current_verification_result.
    for (QPushButton* button : {m_csv_button, m_text_button, m_html_button}) {
        button->setEnabled(false);
        flow->addWidget(button);
    }
    layout->addWidget(buttons);
    connect(m_csv_button, &QPushButton::clicked, this, &VerifyPage::_export_verify_csv);
    connect(m_text_button, &QPushButton::clicked, this, &VerifyPage::_export_verify_report_text);
    connect(m_html_button, &QPushButton::clicked, this, &VerifyPage::_export_verify_html);

    auto* format_text =
        make_label(u"CSV saves tabular findings. The readable text report saves the complete text "
                   u"summary. HTML saves a self-contained offline report. Review paths before "
                   u"sharing."_s,
                   u"helperText"_s, panel, LabelOption::WordWrap | LabelOption::PlainText);
    auto* format_details = build_expandable_details(u"Report format details"_s, {format_text}, panel);

    m_counts_label = make_label(VERIFY_COUNTS_NOT_CALCULATED, u"verifyCountsLabel"_s, panel,
                                LabelOption::WordWrap | LabelOption::PlainText);
    m_coverage = new CoverageLabels(
        {u"verify"_s, VERIFY_INITIAL_COVERAGE_SUMMARY, VERIFY_INITIAL_COVERAGE_EXCEPTIONS,
         LabelOption::WordWrap | LabelOption::PlainText, false, u"verifyCoverageDetailsPreview"_s},
        panel);
    // The warning label lives in the result panel while the coverage labels live here. This links
    // the two, with verify_coverage_warning_shown_text passed along.
    m_coverage->set_warning(m_coverage_warning, verify_coverage_warning_shown_text);
    auto* hashed_note = make_label(u"Files successfully hashed counts represent files with completed hash "
                                   u"comparison in this run."_s,
                                   u"helperText"_s, panel, LabelOption::WordWrap | LabelOption::PlainText);
    auto* exceptions_note =
        make_label(u"Coverage exception counts are recorded evidence entries, not unique-file "
                   u"counts or a partition of all files."_s,
                   u"helperText"_s, panel, LabelOption::WordWrap | LabelOption::PlainText);
    // The preview text can be selected with the mouse for copying.
    m_coverage->preview()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* coverage_details =
        build_expandable_details(u"Coverage and technical details"_s,
                                 {m_counts_label, m_coverage->summary(), m_coverage->exceptions(),
                                  hashed_note, exceptions_note, m_coverage->note(), m_coverage->preview()},
                                 panel);

    // The two collapsible sections sit side by side below the buttons, each aligned to the top.
    auto* sections = new QHBoxLayout();
    sections->setSpacing(12);
    sections->addWidget(format_details, 1, Qt::AlignTop);
    sections->addWidget(coverage_details, 1, Qt::AlignTop);
    layout->addLayout(sections);
    return panel;
}

void VerifyPage::register_controls() {
    BackgroundOperations& ops = m_context.operations();
    for (QWidget* control : std::initializer_list<QWidget*>{m_record_edit, m_record_browse, m_folder_edit,
                                                            m_folder_browse, m_post_copy_button}) {
        ops.register_control(control, LockRule::input());
    }
    // The start predicate needs both fields non-blank after trimming, so a field holding only
    // spaces keeps Verify disabled.
    ops.register_control(m_verify_button, LockRule::start_button([this] {
                             return !m_folder_edit->text().trimmed().isEmpty() &&
                                    !m_record_edit->text().trimmed().isEmpty();
                         }));
    for (QPushButton* button : {m_csv_button, m_text_button, m_html_button}) {
        // Each export rule asks _has_current_verification_result, so a withdrawn or stale result
        // disables all three buttons.
        ops.register_control(button,
                             LockRule::result_export([this] { return _has_current_verification_result(); }));
    }
    // The cancel button is tied to the verification operation kind rather than to a panel state.
    ops.register_cancel_control(OperationKind::Verification, m_cancel_button);
}

void VerifyPage::connect_links() {
    PageLinks& links = m_context.links();
    // An empty offer leaves the record field as it is.
    connect(&links, &PageLinks::saved_record_offered, this, [this](const QString& path) {
        if (!path.isEmpty()) {
            m_record_edit->setText(path);
        }
    });
    // A check started from another page withdraws the exports here. The recount matters because
    // _has_current_verification_result is false while any operation is busy.
    connect(&links, &PageLinks::check_started, this, [this] {
        withdraw_export_result();
        m_context.operations()._update_run_enabled();
    });
    // Setup requests and offered folders from other pages go through set_inputs and
    // take_offered_folder, which both leave the fields alone while an operation runs.
    connect(&links, &PageLinks::verify_setup_requested, this, &VerifyPage::set_inputs);
    connect(&links, &PageLinks::verify_folder_offered, this, &VerifyPage::take_offered_folder);
    connect(&links, &PageLinks::post_copy_verify_requested, this,
            &VerifyPage::_start_guided_post_copy_verify);
    // Turning guidance on or off changes whether the result message shows.
    connect(&m_context.guidance(), &GuidanceController::guidance_changed, this,
            [this] { refresh_message_visibility(); });
}

void VerifyPage::set_inputs(const QString& folder, const QString& saved_record) {
    // While an operation runs, the fields are left alone, but the page is still shown. Empty
    // arguments leave their field unchanged.
    if (!m_context.operations().is_busy()) {
        if (!folder.isEmpty()) {
            m_folder_edit->setText(folder);
        }
        if (!saved_record.isEmpty()) {
            m_record_edit->setText(saved_record);
        }
    }
    m_context.navigate_to(PageContext::VerifyPage);
}

void VerifyPage::take_offered_folder(const QString& folder) {
    if (folder.trimmed().isEmpty()) {
        return;
    }
    // The folder picker starts there next time, whatever the field keeps.
    m_context.history().remember_picker_location(PickerCategory::VerifyPackageFolder, folder, false);
    if (m_context.operations().is_busy()) {
        return;
    }
    // A folder the user put here stays; an empty field or one still holding an earlier offer follows.
    const QString current = m_folder_edit->text().trimmed();
    // After an offer of E:\A, the field holds it, and a new offer of E:\B replaces it. If the user
    // had typed E:\C, the field keeps E:\C. m_offered_folder changes only when an offer is taken.
    if (current.isEmpty() ||
        (!m_offered_folder.isEmpty() && path_identity_key(current) == path_identity_key(m_offered_folder))) {
        m_folder_edit->setText(folder);
        m_offered_folder = folder;
    }
}

void VerifyPage::install_findings_actions() {
    // The rows shown are those of the last result.
    const auto verified_root = [this] {
        return m_last_result ? m_last_result->package_root : QString();
    };
    // TableActions gets a default CSV name, a resolver from a view row to its file under the
    // verified root, and the list of roots. With no result, both return nothing. row_at maps the
    // view row through the current sort, so a sorted table still finds the right file.
    new TableActions(m_context, m_table,
                     TableActionsOptions{u"verification_findings.csv"_s,
                                         [this, verified_root](int row) -> std::optional<RowFile> {
                                             const QString root = verified_root();
                                             if (root.isEmpty()) {
                                                 return std::nullopt;
                                             }
                                             return RowFile{root, m_table->findings()->row_at(row).file};
                                         },
                                         [verified_root] {
                                             const QString root = verified_root();
                                             return root.isEmpty() ? std::vector<QString>{}
                                                                   : std::vector<QString>{root};
                                         }});
}

void VerifyPage::accept_dropped_paths() {
    // A drop is accepted only when no operation runs and at least one item is a folder or a JSON
    // file. Other items in the same drop are ignored.
    new PathDropTarget(
        this, {m_folder_edit, m_record_edit},
        [this](const std::vector<DroppedPath>& paths) {
            return !m_context.operations().is_busy() &&
                   std::any_of(paths.begin(), paths.end(),
                               [](const DroppedPath& path) { return path.folder || path.is_json_file(); });
        },
        [this](const std::vector<DroppedPath>& paths, QWidget*) { take_dropped_paths(paths); });
}

void VerifyPage::take_dropped_paths(const std::vector<DroppedPath>& paths) {
    // The first folder fills the folder field and the first JSON file the record field, so
    // dropping a folder together with its .json fills both. Each path taken is also remembered for
    // its picker.
    const auto folder =
        std::find_if(paths.begin(), paths.end(), [](const DroppedPath& path) { return path.folder; });
    if (folder != paths.end()) {
        m_folder_edit->setText(folder->path);
        m_context.history().remember_picker_location(PickerCategory::VerifyPackageFolder, folder->path,
                                                     false);
    }
    const auto record =
        std::find_if(paths.begin(), paths.end(), [](const DroppedPath& path) { return path.is_json_file(); });
    if (record != paths.end()) {
        m_record_edit->setText(record->path);
        m_context.history().remember_picker_location(PickerCategory::VerifySavedRecord, record->path, true);
    }
}

QString VerifyPage::last_mode() const {
    const QString mode = m_context.operations().slot(OperationKind::Verification).last_mode();
    // No recorded mode counts as plain verify. The text and HTML exports read this to choose the
    // post-copy wording.
    return mode.isEmpty() ? VERIFY_MODE : mode;
}

// ---- pickers -------------------------------------------------------------------------------------------

QString VerifyPage::choose_saved_record(const QString& caption) {
    // The record picker's start directory comes from RecentHistoryStore, given the typed path. An
    // empty return means the user cancelled.
    const QString start = m_context.history().record_picker_start_dir(PickerCategory::VerifySavedRecord,
                                                                      m_record_edit->text(), {});
    return m_context.dialogs().choose_open_file(&m_context.window_widget(),
                                                FileDialogRequest{caption, start, SAVED_RECORD_FILTER});
}

QString VerifyPage::choose_folder(const QString& caption) {
    // The current field text is also given as a fallback start directory.
    PackagePickerFallbacks fallbacks;
    fallbacks.verify_folder = m_folder_edit->text();
    const QString start = m_context.history().package_picker_start_dir(PickerCategory::VerifyPackageFolder,
                                                                       m_folder_edit->text(), {}, fallbacks);
    return m_context.dialogs().choose_folder(&m_context.window_widget(),
                                             FileDialogRequest{caption, start, {}});
}

// ---- starting ------------------------------------------------------------------------------------------

void VerifyPage::_verify_manifest() {
    BackgroundOperations& ops = m_context.operations();
    // can_start is asked as well as is_busy; a refused start returns before anything changes.
    if (ops.is_busy() || !ops.can_start(OperationKind::Verification)) {
        return;
    }
    // Claims the shared progress display for this page before any picker opens.
    ops.progress().set_owner(VERIFY_PROGRESS_OWNER);
    log_info(u"Verify Package requested"_s, u"verify_requested"_s);

    // Blank fields are filled by pickers, record first. Cancelling either picker abandons the run
    // with nothing started, though a record already picked stays in its field.
    if (m_record_edit->text().trimmed().isEmpty()) {
        const QString chosen = choose_saved_record(u"Choose Saved Record"_s);
        if (chosen.isEmpty()) {
            return;
        }
        m_record_edit->setText(chosen);
        m_context.history().remember_picker_location(PickerCategory::VerifySavedRecord, chosen, true);
    }
    if (m_folder_edit->text().trimmed().isEmpty()) {
        const QString chosen = choose_folder(u"Choose Folder"_s);
        if (chosen.isEmpty()) {
            return;
        }
        m_folder_edit->setText(chosen);
        m_context.history().remember_picker_location(PickerCategory::VerifyPackageFolder, chosen, false);
    }
    start_verification();
}

void VerifyPage::start_verification() {
    BackgroundOperations& ops = m_context.operations();
    OperationSlot& slot = ops.slot(OperationKind::Verification);
    const QString record = m_record_edit->text().trimmed();
    const QString folder = m_folder_edit->text().trimmed();
    // A rejection clears the old result and shows the Rejected state, so no earlier verdict or
    // export remains beside an error about the new inputs.
    if (const std::optional<QString> rejection = validate_verify_request(record, folder)) {
        m_last_result.reset();
        slot.set_last_mode(VERIFY_MODE);
        apply_state(VerifyPanelState::Rejected);
        m_context.operations().progress().set_status(u"Folder verification inputs are invalid."_s);
        m_context.show_error(*rejection);
        m_context.operations()._update_run_enabled();
        return;
    }

    // History and picker locations are recorded only for inputs that passed validation.
    RecentHistoryStore& history = m_context.history();
    history.remember_manifest_path(record);
    history.remember_package_path(folder);
    history.remember_picker_location(PickerCategory::VerifySavedRecord, record, true);
    history.remember_picker_location(PickerCategory::VerifyPackageFolder, folder, false);

    // The next mode is used once and then reset to plain verify. A run started by the guided flow
    // uses POST_COPY_MODE, and a later Verify click gets VERIFY_MODE.
    const QString mode = slot.next_mode().isEmpty() ? VERIFY_MODE : slot.next_mode();
    slot.set_next_mode(VERIFY_MODE);

    update_current_operation(u"Verify Package"_s);
    log_info(u"Verify Package started"_s, u"verify_started"_s,
             {{u"package_name"_s, path_reference_name(folder)}});

    // Clearing the result before the Running state means the title shows no previous-inputs notice
    // and the exports cannot act on the old result during the run.
    m_last_result.reset();
    apply_state(VerifyPanelState::Running);
    ops.prepare_start(OperationKind::Verification, u"Starting folder verification..."_s);

    OperationCallbacks<ManifestWorkerResultPtr> callbacks;
    callbacks.started = [this] {
        m_context.operations().progress().set_status(u"Package verification started..."_s);
    };
    callbacks.stage_changed = [this](const QString& message) {
        m_context.operations().progress().set_status(message);
    };
    callbacks.progress_changed = [this](const WorkflowProgress& payload) {
        m_context.operations().progress().apply(payload);
    };
    // The worker's own paths are remembered. A null result logs zero counts from an empty
    // verification.
    callbacks.completed = [this](const ManifestWorkerResultPtr& result) {
        if (result) {
            m_context.history().remember_manifest_path(result->manifest_path);
            m_context.history().remember_package_path(result->package_root);
        }
        m_context.operations().progress().set_status(
            u"Package verification finished. Finalizing result..."_s);
        const ManifestVerificationResult empty;
        const ManifestVerificationResult& v = result ? result->verification : empty;
        // Only the status, counts, byte totals and timings are logged here.
        log_info(
            u"Verify Package completed"_s, u"verify_completed"_s,
            {{u"status"_s, to_string(v.status)},
             {u"expected_count"_s, v.expected_file_count},
             {u"actual_count"_s, v.actual_file_count},
             {u"matched_count"_s, v.matched_count},
             {u"missing_count"_s, static_cast<qint64>(v.missing_files.size())},
             {u"unexpected_count"_s, static_cast<qint64>(v.unexpected_files.size())},
             {u"modified_count"_s, static_cast<qint64>(v.modified_files.size())},
             {u"inventory_directory_count"_s, v.actual_directory_count},
             {u"inventory_total_bytes"_s, v.actual_total_bytes},
             {u"hashed_file_count"_s, v.hashed_file_count},
             {u"hashed_total_bytes"_s, v.hashed_total_bytes},
             {u"hashed_fast_path_count"_s, v.hashed_fast_path_count},
             {u"hashed_chunked_count"_s, v.hashed_chunked_count},
             {u"load_manifest_elapsed_ms"_s, ms_value(result ? result->load_manifest_elapsed_ms : 0)},
             {u"verify_manifest_elapsed_ms"_s, ms_value(result ? result->verify_manifest_elapsed_ms : 0)},
             {u"elapsed_ms"_s, ms_value(result ? result->elapsed_ms : 0)},
             {u"internal_error_count"_s, 0}});
    };
    callbacks.failed = [this](const QString&) {
        // Progress is reset before the status, so no partial bar remains beside the failure
        // message.
        m_context.operations().progress().reset();
        m_context.operations().progress().set_status(u"Package verification failed. Finalizing cleanup..."_s);
        // The message may name private paths; only its code is logged.
        log_exception(u"Verify Package failed"_s, u"verify_failed"_s,
                      {{u"error_code"_s, u"VERIFY_OPERATION_ERROR"_s},
                       {u"reason"_s, u"worker_failed"_s},
                       {u"internal_error_count"_s, 1}},
                      std::exception_ptr());
    };
    // A cancelled run keeps no result and no exports; on_run_finished sets the final state.
    callbacks.cancelled = [this] {
        m_last_result.reset();
        withdraw_export_result();
        m_context.operations().progress().set_status(
            u"Folder verification cancelled. Finalizing cleanup..."_s);
    };
    callbacks.cancel_requested = [this] {
        // Runs on a cancel request; the outcome still arrives later through finished.
        on_cancel_requested();
    };
    callbacks.finished = [this](const OperationOutcome& outcome) {
        // The final panel state is chosen in on_run_finished from the outcome.
        on_run_finished(outcome);
    };

    // Ownership of the worker passes to the operations.
    ops.start(OperationKind::Verification, std::make_unique<ManifestVerifyWorker>(folder, record),
              std::move(callbacks), mode);
}

// Exports are withdrawn at once, while the Cancelling state keeps the counts and findings already
// shown.
void VerifyPage::on_cancel_requested() {
    m_last_result.reset();
    withdraw_export_result();
    apply_state(VerifyPanelState::Cancelling);
}

void VerifyPage::on_run_finished(const OperationOutcome& outcome) {
    OperationSlot& slot = m_context.operations().slot(OperationKind::Verification);
    // The parked result may be absent or hold a null pointer; the success branch needs both to be
    // present.
    const ManifestWorkerResultPtr* parked = outcome.result_as<ManifestWorkerResultPtr>();
    if (outcome.was_cancelled()) {
        m_last_result.reset();
        m_export_result.reset();
        slot.set_last_mode(VERIFY_MODE);
        m_context.operations().progress().reset();
        apply_state(VerifyPanelState::Failed);
        // Cancelled is applied last, so its title, badge, tone and message are the ones that stay.
        apply_state(VerifyPanelState::Cancelled);
        m_context.operations().progress().set_status(u"Folder verification cancelled."_s);
        m_context.focus_result_panel(PageContext::VerifyPage, m_result_title, m_scroll);
        log_info(u"Verify Package cancelled"_s, u"verify_cancelled"_s);
        update_current_operation(u"None"_s);
    } else if (parked && *parked) {
        // Both members point at the same result, which _has_current_verification_result requires.
        // Later edits reset only m_export_result, which disables the exports but keeps the shown
        // result.
        m_last_result = *parked;
        m_export_result = *parked;
        slot.set_last_mode(outcome.mode.isEmpty() ? VERIFY_MODE : outcome.mode);
        m_context.operations().progress().mark_complete();
        show_result(**parked);
        const ManifestVerificationResult& verification = (*parked)->verification;
        // Scan issues take precedence over the match status: an exact match with one scan issue
        // reports incomplete.
        if (!verification.scan_issues.empty()) {
            m_context.operations().progress().set_status(u"Folder verification incomplete."_s);
        } else if (verification.status == VerificationStatus::EXACT_MATCH) {
            m_context.operations().progress().set_status(
                u"Folder verification complete: no changes found."_s);
        } else {
            m_context.operations().progress().set_status(u"Folder verification complete: changes found."_s);
        }
        // On success, focus goes to the whole result panel; on cancel, it goes to the title.
        m_context.focus_result_panel(PageContext::VerifyPage, m_result_panel, m_scroll);
    } else if (outcome.error) {
        m_last_result.reset();
        m_export_result.reset();
        slot.set_last_mode(VERIFY_MODE);
        m_context.operations().progress().reset();
        apply_state(VerifyPanelState::Failed);
        m_context.show_error(u"Folder verification failed: "_s + *outcome.error);
        m_context.operations().progress().set_status(u"Folder verification failed."_s);
    } else {
        // The thread ended without a terminal signal: nothing can be shown as a result.
        m_last_result.reset();
        m_export_result.reset();
        m_context.operations().progress().reset();
        apply_state(VerifyPanelState::Failed);
        m_context.operations().progress().set_status(u"Folder verification failed."_s);
    }
    // Enabled states are recomputed now that the run is over.
    m_context.operations()._update_run_enabled();
}

// ---- guided post-copy verify ----------------------------------------------------------------------------

void VerifyPage::_start_guided_post_copy_verify() {
    if (m_context.operations().is_busy()) {
        return;
    }
    m_context.navigate_to(PageContext::VerifyPage);
    const QString body =
        QStringList{
            u"Use this guided flow after copying or transferring a delivery folder."_s,
            QString(),
            u"1) Choose the Saved Record from the original known state."_s,
            u"2) Choose the Destination Folder after copy/transfer."_s,
            u"3) Norvale verifies relative file paths and SHA-256 fingerprints against the Saved Record."_s,
            QString(),
            u"This helps confirm what matched, what changed, and what could not be examined."_s,
        }
            .join(u'\n');
    // The pickers follow once the explanation has been read and the user chose to go on.
    ActionDialogRequest request =
        information_request(u"Guided Post-Copy Verify"_s, u"Post-Copy Destination Verification"_s, body);
    // The dialog offers Continue plus a Cancel close button. Any choice other than
    // POST_COPY_CONTINUE ends the flow.
    request.actions = {{POST_COPY_CONTINUE, u"Continue"_s, ActionRole::Secondary}};
    request.close_label = u"Cancel"_s;
    m_context.dialogs().open_action(
        &m_context.window_widget(), request,
        [page = QPointer<VerifyPage>(this)](const std::optional<QString>& choice) {
            // The QPointer covers a page destroyed while the dialog was open. Busy is checked
            // again because a run may have started meanwhile.
            if (!page || choice != POST_COPY_CONTINUE || page->m_context.operations().is_busy()) {
                return;
            }
            // The record comes first, then the destination; cancelling either leaves the fields
            // untouched.
            const QString record = page->choose_saved_record(u"Choose Saved Record"_s);
            if (record.isEmpty()) {
                return;
            }
            const QString folder = page->choose_folder(u"Choose Destination Folder"_s);
            if (folder.isEmpty()) {
                return;
            }
            // Validated with the post-copy rules before the fields change, so a rejected pair
            // leaves the previous inputs and any current result alone.
            if (const std::optional<QString> rejection = validate_post_copy_verify_request(record, folder)) {
                page->m_context.show_error(*rejection);
                return;
            }
            page->m_record_edit->setText(record);
            page->m_folder_edit->setText(folder);
            RecentHistoryStore& history = page->m_context.history();
            history.remember_picker_location(PickerCategory::VerifySavedRecord, record, true);
            history.remember_picker_location(PickerCategory::VerifyPackageFolder, folder, false);
            // With both fields filled, _verify_manifest opens no pickers, and start_verification
            // uses this mode for one run.
            page->m_context.operations().slot(OperationKind::Verification).set_next_mode(POST_COPY_MODE);
            page->_verify_manifest();
        });
}

// ---- result panel --------------------------------------------------------------------------------------

void VerifyPage::set_tone(const QString& tone) {
    const ToneTint tint = tone_tint(tone);
    // The tone property and an id-scoped sheet both follow the state; the sheet carries the
    // colours from tone_tint.
    set_style_property(m_result_panel, "tone", tone);
    m_result_panel->setStyleSheet(
        u"#verifyResultPanel { background: %1; border: 1px solid %2; border-radius: "
        u"10px; }"_s.arg(tint.background, tint.border));
}

void VerifyPage::apply_state(VerifyPanelState state) {
    // verify_state_view supplies the state's title, badge, badge colour, message, tone and whether
    // progress shows.
    const VerifyStateView view = verify_state_view(state);
    m_state = state;
    // Any state change drops the previous-inputs notice; mark_result_inputs sets it again when
    // edits make it apply.
    m_previous_inputs.clear();
    show_result_title();
    m_badge_text = view.badge;
    m_badge->setText(view.badge);
    m_badge->setVisible(view.badge_visible);
    // Without a badge colour, the badge keeps its previous sheet.
    if (view.badge_color) {
        m_badge->setStyleSheet(
            u"#verifyStatusBadge { color: %1; font-weight: 700; border: 1px solid %1; border-radius: 8px; "
            u"padding: 2px 8px; }"_s.arg(*view.badge_color));
    }
    // The message also serves as the badge's accessible description.
    m_result_message->setText(view.message);
    m_badge->setAccessibleDescription(view.message);
    set_tone(view.tone);
    m_progress_panel->setVisible(view.progress_visible);

    // Ready shows Unknown cards, and the run and failure states show dashes. Cancelling and the
    // result states keep their counts, which show_result then overwrites for results.
    switch (state) {
    case VerifyPanelState::Ready:
        m_counts_label->setText(VERIFY_COUNTS_NOT_CALCULATED);
        set_cards(u"Unknown"_s);
        break;
    case VerifyPanelState::Running:
    case VerifyPanelState::Cancelled:
    case VerifyPanelState::Failed:
    case VerifyPanelState::Rejected:
        m_counts_label->setText(VERIFY_UNKNOWN_COUNTS_LINE);
        set_cards(u"-"_s);
        break;
    default:
        break; // Cancelling keeps what it shows; the result states fill in their counts
    }
    // Every state without a result clears the findings, coverage and exports. Only Ready also
    // releases the table's fitted height, so after a failure the table keeps the height it had.
    switch (state) {
    case VerifyPanelState::Ready:
    case VerifyPanelState::Running:
    case VerifyPanelState::Failed:
    case VerifyPanelState::Rejected:
    case VerifyPanelState::Cancelled:
        m_table->findings()->clear();
        reset_coverage_display();
        withdraw_export_result();
        if (state == VerifyPanelState::Ready) {
            m_table->lift_height_limits();
        }
        break;
    default:
        break;
    }
    refresh_message_visibility();
    refresh_findings_empty_state();
}

void VerifyPage::show_result_title() {
    const QString title = verify_state_view(m_state).title;
    const bool previous = !m_previous_inputs.isEmpty();
    // A result of the previous inputs keeps its verdict, labelled and dimmed, under a notice naming them.
    m_result_title->setText(previous ? previous_inputs_verdict(title) : title);
    m_result_title->setStyleSheet(
        themed_sheet(previous ? u"font-size: 18px; font-weight: 700; color: @muted_text@;"_s
                              : u"font-size: 18px; font-weight: 700; color: @title_text@;"_s));
    show_previous_inputs_notice(m_previous_inputs_notice, m_previous_inputs);
}

// A result matches when both fields are non-blank and equal its folder and record after resolving,
// with case folded on Windows. There, a result for D:/Pkg still matches a field holding d:/pkg.
bool VerifyPage::result_matches_inputs() const {
    if (!m_last_result) {
        return false;
    }
    const QString folder = m_folder_edit->text().trimmed();
    const QString record = m_record_edit->text().trimmed();
    return !folder.isEmpty() && !record.isEmpty() &&
           normalized_input_path(folder) == normalized_input_path(m_last_result->package_root) &&
           normalized_input_path(record) == normalized_input_path(m_last_result->manifest_path);
}

void VerifyPage::mark_result_inputs() {
    QStringList previous;
    // The notice names the result's folder and saved record with native separators. The title is
    // redrawn only when that list changes, so typing that keeps the match does no work.
    if (m_last_result && !result_matches_inputs()) {
        previous = {QDir::toNativeSeparators(m_last_result->package_root),
                    u"saved record "_s + QDir::toNativeSeparators(m_last_result->manifest_path)};
    }
    if (previous != m_previous_inputs) {
        m_previous_inputs = previous;
        show_result_title();
    }
}

void VerifyPage::show_result(const ManifestWorkerResult& result) {
    // apply_state runs first because it resets the title and notice. The counts, cards, rows and
    // coverage then overwrite what that state set, and the last call enables the exports now that
    // the result is current.
    const ManifestVerificationResult& verification = result.verification;
    apply_state(verify_result_state(verification));
    m_counts_label->setText(verify_counts_line(verification));
    set_card_values(verify_card_counts(verification));
    _populate_verify_table(verification);
    _apply_verify_coverage(result.coverage_ledger);
    refresh_findings_empty_state();
    m_context.operations()._update_run_enabled();
}

void VerifyPage::set_cards(const QString& value) {
    for (TinyMetricCard* card : m_cards) {
        card->set_value(value);
    }
    apply_card_colors();
}

void VerifyPage::set_card_values(const std::vector<qint64>& counts) {
    // Stops at the shorter list: with four counts, the last two cards keep their previous values.
    for (std::size_t i = 0; i < m_cards.size() && i < counts.size(); ++i) {
        m_cards[i]->set_value(QString::number(counts[i]));
    }
    apply_card_colors();
}

void VerifyPage::apply_card_colors() {
    // Each colour depends on the card's index and its text, so it is recomputed after every value
    // change.
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        QLabel* value = m_cards[i]->value_label();
        value->setStyleSheet(
            u"color: %1;"_s.arg(verify_card_value_color(static_cast<int>(i), value->text())));
    }
}

void VerifyPage::refresh_message_visibility() {
    // The message line depends on both the badge text and the guidance setting, so it is refreshed
    // when either changes.
    m_result_message->setVisible(verify_result_message_visible(m_badge_text, m_context.guidance().enabled()));
}

void VerifyPage::refresh_findings_empty_state() {
    // With no rows, the table is hidden and the empty-state text, chosen by the badge, shows in
    // its place.
    const bool has_rows = m_table->findings()->rowCount() > 0;
    m_table->setVisible(has_rows);
    m_findings_empty->setText(verify_findings_empty_text(m_badge_text));
    m_findings_empty->setVisible(!has_rows);
}

void VerifyPage::_populate_verify_table(const ManifestVerificationResult& verification) {
    // set_rows resets the model, which makes the table forget its row sizes. The table is shown
    // before sizing, and its height is then fixed to the first rows as measured.
    m_table->findings()->set_rows(build_verification_rows(verification));
    m_table->setVisible(m_table->findings()->rowCount() > 0);
    m_table->size_visible_rows();
    m_table->fit_height_to_first_rows();
}

// An absent ledger is passed on as it is; build_verify_coverage_display decides what it shows.
void VerifyPage::_apply_verify_coverage(const std::optional<CoverageLedger>& ledger) {
    m_coverage->show_display(build_verify_coverage_display(ledger));
}

void VerifyPage::reset_coverage_display() {
    m_coverage->reset();
}

void VerifyPage::withdraw_export_result() {
    // A null export result keeps _has_current_verification_result false until a new run finishes.
    // The buttons are disabled at once rather than at the next enabled-state pass.
    m_export_result.reset();
    for (QPushButton* button : {m_csv_button, m_text_button, m_html_button}) {
        button->setEnabled(false);
    }
}

// ---- currency and exports ------------------------------------------------------------------------------

bool VerifyPage::_has_current_verification_result() const {
    // Current means all of these: the shown result is also the export result, no operation runs,
    // no cancel is requested, no outcome is waiting, and the typed paths still match the result.
    if (!m_last_result || m_last_result != m_export_result || m_context.operations().is_busy()) {
        return false;
    }
    const OperationSlot& slot = m_context.operations().slot(OperationKind::Verification);
    if (slot.cancel_requested() || slot.has_pending_outcome()) {
        return false;
    }
    return result_matches_inputs();
}

bool VerifyPage::export_allowed(const ManifestWorkerResultPtr& expected) const {
    // Also requires that the current result is the very object chosen before the save dialog
    // opened.
    return _has_current_verification_result() && m_last_result == expected;
}

QString VerifyPage::default_export_name(const ManifestWorkerResult& result, const QString& suffix) const {
    QString folder = QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(result.package_root))).fileName();
    if (folder.isEmpty()) {
        folder = u"verification"_s;
    }
    return folder + suffix;
}

std::optional<VerifyPage::ResultExport> VerifyPage::choose_result_export(const ResultExportDialog& dialog) {
    m_context.operations().progress().set_owner(VERIFY_PROGRESS_OWNER);
    if (!_has_current_verification_result()) {
        m_context.show_error(
            u"No completed, current verification result is available. Run Verify again before "_s +
            dialog.saving_what + u"."_s);
        return std::nullopt;
    }
    // The shared pointer is copied before the modal save dialog, so this result stays alive even
    // if a new run replaces m_last_result meanwhile. export_allowed then checks that it is still
    // the current one.
    ManifestWorkerResultPtr result = m_last_result;
    std::optional<ExportDestination> destination = choose_export_destination(
        m_context,
        SaveExportDialog{dialog.title, default_export_name(*result, dialog.name_suffix), dialog.filter, {}});
    // A cancelled save dialog returns no export and shows no message.
    if (!destination) {
        return std::nullopt;
    }
    if (!export_allowed(result)) {
        m_context.show_error(u"Verification results changed while choosing a destination. Run Verify again "
                             u"before "_s +
                             dialog.saving_chosen + u"."_s);
        return std::nullopt;
    }
    return ResultExport{std::move(result), std::move(*destination)};
}

void VerifyPage::_export_verify_csv() {
    // Exports do nothing while any operation runs.
    if (m_context.operations().is_busy()) {
        return;
    }
    log_info(u"Verification CSV export requested"_s, u"verification_csv_export_requested"_s);
    update_current_operation(u"Save Verification CSV"_s);
    // The guard resets the current operation on every return, error paths included.
    const auto reset_operation = qScopeGuard([] { update_current_operation(u"None"_s); });
    // The fields are the dialog title, the file name suffix and the filter, then the phrases that
    // end the two error messages in choose_result_export.
    const std::optional<ResultExport> chosen =
        choose_result_export({u"Save Verification CSV"_s, u"_verification.csv"_s,
                              u"CSV Files (*.csv);;All Files (*)"_s, u"saving CSV"_s, u"saving CSV"_s});
    if (!chosen) {
        return;
    }
    const ManifestWorkerResult& result = *chosen->result;
    const ExportDestination& destination = chosen->destination;
    try {
        export_verification_csv(result.verification, destination.path, destination.overwrite,
                                result.package_root);
    } catch (const VerificationCsvReportError& error) {
        m_context.show_error(u"Verification CSV export failed: "_s + error.message(),
                             std::current_exception());
        return;
    }
    finish_export(m_context, destination.path, u"Verification CSV exported successfully."_s);
}

void VerifyPage::_export_verify_report_text() {
    if (m_context.operations().is_busy()) {
        return;
    }
    update_current_operation(u"Save Verification Report"_s);
    const auto reset_operation = qScopeGuard([] { update_current_operation(u"None"_s); });
    const bool post_copy = last_mode() == POST_COPY_MODE;
    const std::optional<ResultExport> chosen = choose_result_export(
        {u"Save Verification Report"_s, u"_verification_report.txt"_s, u"Text Files (*.txt);;All Files (*)"_s,
         u"saving a text report"_s, u"saving the text report"_s});
    if (!chosen) {
        return;
    }
    const ManifestWorkerResult& result = *chosen->result;
    const ExportDestination& destination = chosen->destination;
    // One UTC timestamp is used for the whole report text.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Post-copy runs get the post-copy message with full paths. Others get the plain summary,
    // which names paths through path_reference_name.
    const QString text =
        post_copy ? build_post_copy_verification_message(result.verification, result.manifest_path,
                                                         result.package_root, result.coverage_ledger, now)
                  : build_verification_summary_message(
                        result.verification, path_reference_name(result.package_root),
                        path_reference_name(result.manifest_path), result.coverage_ledger, now);
    try {
        // Only workflow value errors are caught for the text report.
        export_verification_report_text(text, destination.path, destination.overwrite, result.package_root);
    } catch (const WorkflowValueError& error) {
        m_context.show_error(u"Verification report export failed: "_s + error.message(),
                             std::current_exception());
        return;
    }
    finish_export(m_context, destination.path, u"Verification report exported successfully."_s);
}

void VerifyPage::_export_verify_html() {
    if (m_context.operations().is_busy()) {
        return;
    }
    update_current_operation(u"Save HTML Report"_s);
    const auto reset_operation = qScopeGuard([] { update_current_operation(u"None"_s); });
    const bool post_copy = last_mode() == POST_COPY_MODE;
    const std::optional<ResultExport> chosen =
        choose_result_export({u"Save HTML Report"_s, u"_verification_report.html"_s,
                              u"HTML Files (*.html);;All Files (*)"_s, u"saving HTML"_s, u"saving HTML"_s});
    if (!chosen) {
        return;
    }
    const ManifestWorkerResult& result = *chosen->result;
    const ExportDestination& destination = chosen->destination;
    // Building, rendering and writing share one try, so errors from any of them are reported the
    // same way. Both the project's Error type and std::system_error are caught.
    try {
        const VerificationRecipientReport report =
            build_verification_recipient_report(result.verification, path_reference_name(result.package_root),
                                                path_reference_name(result.manifest_path),
                                                result.coverage_ledger, QDateTime::currentDateTimeUtc());
        // post_copy selects the post-copy wording. The full paths go to the renderer, while the
        // report itself carries reference names.
        const QString html = render_verification_html(report, application_version(), result.manifest_path,
                                                      result.package_root, post_copy);
        export_verification_html(html, destination.path, destination.overwrite, result.package_root);
    } catch (const Error& error) {
        m_context.show_error(u"HTML report export failed: "_s + error.message(), std::current_exception());
        return;
    } catch (const std::system_error& error) {
        m_context.show_error(u"HTML report export failed: "_s + QString::fromLocal8Bit(error.what()),
                             std::current_exception());
        return;
    }
    finish_export(m_context, destination.path, u"HTML report exported successfully."_s);
}

// ---- fitting -------------------------------------------------------------------------------------------

bool VerifyPage::eventFilter(QObject* watched, QEvent* event) {
    // Only the main window's resizes count. The event always continues to the base filter, so the
    // window still handles it.
    if (watched == &m_context.window_widget() && event->type() == QEvent::Resize) {
        _fit_verify_page_layout(m_context.window_widget().width());
        // The findings follow the page's new height once the page has taken it.
        QTimer::singleShot(0, m_table, [table = m_table] { table->size_visible_rows(); });
    }
    return QWidget::eventFilter(watched, event);
}

void VerifyPage::place_cards(bool one_row) {
    // Six columns put every card in one row, and three give two rows, so card 4 lands at row 1,
    // column 1. Unused columns get no stretch, so the cards fill the width.
    const int columns = one_row ? 6 : 3;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        // The cards are taken out before being placed again at their new cells.
        m_cards_layout->removeWidget(m_cards[i]);
    }
    for (int column = 0; column < 6; ++column) {
        m_cards_layout->setColumnStretch(column, column < columns ? 1 : 0);
    }
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const int index = static_cast<int>(i);
        m_cards_layout->addWidget(m_cards[i], index / columns, index % columns);
    }
    m_cards_one_row = one_row;
}

void VerifyPage::_fit_verify_page_layout(int window_width) {
    // narrow is below COMPACT_WORKFLOW_WIDTH and wide_inputs is WIDE_INPUTS_WIDTH or more; a width
    // can be neither.
    const bool narrow = window_width < COMPACT_WORKFLOW_WIDTH;
    const bool wide_inputs = window_width >= WIDE_INPUTS_WIDTH;

    // Narrow windows shorten the help button's text to Help.
    m_help->set_button_text(narrow ? u"Help"_s : u"What does this mean?"_s);
    // The icon and subheading are taken out and added again, since their cells and spans depend on
    // the width.
    m_heading_layout->removeWidget(m_subheading);
    m_heading_layout->removeWidget(m_heading_icon);
    // Narrow: the subheading takes its own full-width row under the heading row.
    m_heading_layout->addWidget(m_heading_icon, 0, 0, narrow ? 1 : 2, 1, Qt::AlignTop);
    // The margins and spacing mirror those set when the panels were built, with smaller values for
    // narrow windows.
    if (narrow) {
        m_heading_layout->addWidget(m_subheading, 1, 0, 1, 4);
        m_heading_layout->setContentsMargins(10, 8, 10, 8);
        m_page_layout->setContentsMargins(10, 10, 10, 10);
        m_page_layout->setSpacing(8);
        m_result_panel->layout()->setContentsMargins(10, 8, 10, 8);
        m_findings_panel->layout()->setContentsMargins(0, 2, 0, 2);
    } else {
        m_heading_layout->addWidget(m_subheading, 1, 1, 1, 3);
        m_heading_layout->setContentsMargins(16, 12, 16, 12);
        m_page_layout->setContentsMargins(16, 16, 16, 16);
        m_page_layout->setSpacing(14);
        m_result_panel->layout()->setContentsMargins(16, 14, 16, 14);
        m_findings_panel->layout()->setContentsMargins(0, 4, 0, 4);
    }

    // Below WIDE_INPUTS_WIDTH, the groups stack with one pixel of spacing.
    m_groups_layout->setDirection(wide_inputs ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_groups_layout->setSpacing(wide_inputs ? 12 : 1);
    // The cards are moved only when their arrangement has to change.
    if (m_cards_one_row != wide_inputs) {
        place_cards(wide_inputs);
    }
    QHeaderView* header = m_table->horizontalHeader();
    // Wide windows set the File column back to 180 pixels. Narrower ones start it at 132, then fit
    // it to its contents.
    if (wide_inputs) {
        header->resizeSection(VerificationFindingsModel::FileColumn, 180);
    } else {
        header->resizeSection(VerificationFindingsModel::FileColumn, 132);
        m_table->resizeColumnToContents(VerificationFindingsModel::FileColumn);
    }
    for (const auto& [field, browse] :
         {std::pair{m_folder_edit, m_folder_browse}, {m_record_edit, m_record_browse}}) {
        // Each field is made at least as tall as its Browse button so the two line up. The height
        // is set only when it differs.
        const int height = browse->sizeHint().height();
        if (field->minimumHeight() != height) {
            field->setMinimumHeight(height);
        }
    }
}

} // namespace norvale

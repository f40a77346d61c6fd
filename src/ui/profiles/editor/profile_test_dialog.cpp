/*
 * Runs a one-time audit of a chosen folder with an unsaved profile on a worker thread, and shows
 * status, progress, findings and coverage in a modal dialog. run_test checks the folder, gives the
 * run a fresh run number and launches an AuditWorker through prepare_worker_thread. The relay then
 * delivers stage, progress, completion, cancellation and failure signals tagged with that number,
 * and each handler drops signals from runs that are no longer current. Editing the folder bumps an
 * input generation and, mid-run, the run number, and cancels the worker, so stale results never
 * appear. Closing during a run is deferred: it cancels, sets a flag, and on_thread_finished closes
 * the dialog after releasing the thread and worker.
 */
#include "ui/profiles/editor/profile_test_dialog.h"

#include "core/audit_summary.h"
#include "profiles/profile_labels.h"
#include "support/fs_path.h"
#include "ui/profiles/editor/profile_test_relay.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/screen_fit.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"
#include "workflows/audit_worker.h"
#include "workflows/coverage_display.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString INITIAL_STATUS = u"Choose a folder, then select Run Test."_s;
const QString FOLDER_CHANGED = u"Folder changed. Run the test again to see current results."_s;
const QString FOLDER_CHANGED_DURING_RUN =
    u"Folder changed during the test. The active run was cancelled and its results will be discarded."_s;
const QString CLOSE_TEXT = u"Close"_s;
const QString CANCEL_AND_CLOSE_TEXT = u"Cancel and Close"_s;

// Appended to the profile dialog sheet after going through themed_sheet; the transparent rules
// keep the scroll area and its content from painting a background of their own over the dialog.
const QString EXTRA_SHEET = uR"(
QScrollArea#profileTestContentScroll, QScrollArea#profileTestContentScroll > QWidget,
QWidget#profileTestContent { background: transparent; border: none; }
QLabel#profileTestError { color: @error_text@; }
)"_s;

// The "role" property gives style sheet selectors something to match. Auto-default is off so that
// a focused push button does not become the dialog's default, and pressing Enter does not trigger
// it.
QPushButton* make_button(const QString& text, const QString& object_name, bool primary, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setProperty("role", primary ? u"primary"_s : u"secondary"_s);
    button->setAutoDefault(false);
    return button;
}

// Uses the error_code overload, so it never throws; any filesystem error, such as a denied
// permission, counts as "not a folder".
bool is_existing_folder(const QString& path) {
    std::error_code ec;
    return std::filesystem::is_directory(to_fs_path(path), ec) && !ec;
}

// Builds two lines: "<severity>: <title> — <relative path>", then "Related check: <rule label>.
// <explanation>". The path segment is left out when the issue has no relative path.
QString finding_text(const AuditIssue& issue) {
    QString first = to_string(issue.severity) + u": "_s + issue.title;
    if (issue.relative_path) {
        first += u" \u2014 "_s + *issue.relative_path;
    }
    return first + u"\nRelated check: "_s + profile_rule_label(issue.rule_id) + u". "_s + issue.explanation;
}

// The tooltip repeats the full text, so an entry that is clipped by the list width can still be
// read in full.
void add_entry(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text, list);
    item->setToolTip(text);
}

} // namespace

ProfileTestDialog::ProfileTestDialog(PackageProfile profile, const QString& start_folder,
                                     DialogResponder& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_profile(std::move(profile))
    , m_dialogs(dialogs)
    , m_relay(new ProfileTestRelay(this)) {
    // Registered before any queued relay signal can carry workflow types across threads.
    register_workflow_metatypes();
    setObjectName(u"profileTestDialog"_s);
    setWindowTitle(u"Test Profile"_s);
    setModal(true);
    if (parent != nullptr && !parent->windowIcon().isNull()) {
        setWindowIcon(parent->windowIcon());
    }
    setStyleSheet(profile_dialog_stylesheet() + themed_sheet(EXTRA_SHEET));
    build_ui();
    // Set before the textChanged connection below, so the starting folder does not count as a
    // folder change or overwrite INITIAL_STATUS.
    m_folder->setText(start_folder);
    fit_to_available_screen(this, 760, 660, 540, 420);

    connect(m_folder, &QLineEdit::textChanged, this, &ProfileTestDialog::on_folder_changed);
    connect(m_browse_button, &QPushButton::clicked, this, &ProfileTestDialog::choose_folder);
    connect(m_run_button, &QPushButton::clicked, this, &ProfileTestDialog::run_test);
    connect(m_cancel_button, &QPushButton::clicked, this, &ProfileTestDialog::cancel_test);
    connect(m_close_button, &QPushButton::clicked, this, &ProfileTestDialog::reject);
    connect(m_relay, &ProfileTestRelay::stage_changed, this, &ProfileTestDialog::on_stage_changed);
    connect(m_relay, &ProfileTestRelay::progress_changed, this, &ProfileTestDialog::on_progress_changed);
    connect(m_relay, &ProfileTestRelay::completed, this, &ProfileTestDialog::on_completed);
    connect(m_relay, &ProfileTestRelay::cancelled, this, &ProfileTestDialog::on_cancelled);
    connect(m_relay, &ProfileTestRelay::failed, this, &ProfileTestDialog::on_failed);
}

ProfileTestDialog::~ProfileTestDialog() {
    if (m_thread == nullptr) {
        return;
    }
    // Only reached when the owner goes away mid-run (closing is refused meanwhile): the thread object
    // must not be destroyed while it runs, so stop the worker and wait for it here.
    m_relay->disconnect(this);
    // Cuts the relay off from this dialog and from the thread, so nothing queued by the worker can
    // reach a dialog that is being destroyed. The worker is deleted only after wait() returns.
    m_thread->disconnect(m_relay);
    m_worker->request_cancel();
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

// Everything except the action row sits inside the scroll area, so on a short screen the content
// scrolls while Run, Cancel and Close stay visible. The horizontal scroll bar is off, so
// word-wrapped labels wrap to the width instead of widening the content.
void ProfileTestDialog::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 14, 18, 14);
    root->setSpacing(10);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"profileTestContentScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(120);
    scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget(scroll);
    content->setObjectName(u"profileTestContent"_s);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_heading = make_label(u"Test \u201C%1\u201D"_s.arg(m_profile.name), u"dialogHeading"_s, content,
                           LabelOption::WordWrap);
    layout->addWidget(m_heading);
    layout->addWidget(make_label(
        u"This runs a one-time Check against the folder selected below, using the profile values shown here. "
        u"The profile is not saved, and this does not monitor later folder changes."_s,
        u"helperText"_s, content, LabelOption::WordWrap));

    m_checks_toggle = new QToolButton(content);
    m_checks_toggle->setObjectName(u"profileTestChecksToggle"_s);
    m_checks_toggle->setText(u"Review enabled checks"_s);
    m_checks_toggle->setAccessibleName(u"Review enabled checks"_s);
    m_checks_toggle->setCheckable(true);
    m_checks_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_checks_toggle->setArrowType(Qt::RightArrow);
    m_checks_summary = make_label(profile_rules_summary(m_profile.rules), u"profileTestChecksSummary"_s,
                                  content, LabelOption::WordWrap);
    m_checks_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_checks_summary->setVisible(false);
    // The arrow and the visibility of the summary follow the toggle's checked state.
    connect(m_checks_toggle, &QToolButton::toggled, this, [this](bool open) {
        m_checks_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_checks_summary->setVisible(open);
    });
    layout->addWidget(m_checks_toggle, 0, Qt::AlignLeft);
    layout->addWidget(m_checks_summary);

    auto* folder_row = new QHBoxLayout();
    folder_row->setSpacing(8);
    auto* folder_label = new QLabel(u"Folder to test"_s, content);
    m_folder = new QLineEdit(content);
    m_folder->setObjectName(u"profileTestFolderEdit"_s);
    m_folder->setAccessibleName(u"Folder to test"_s);
    m_folder->setPlaceholderText(u"Choose a folder"_s);
    folder_label->setBuddy(m_folder);
    m_browse_button = make_button(u"Browse\u2026"_s, u"profileTestBrowseButton"_s, false, content);
    folder_row->addWidget(folder_label);
    folder_row->addWidget(m_folder, 1);
    folder_row->addWidget(m_browse_button);
    layout->addLayout(folder_row);

    m_status = make_label(INITIAL_STATUS, u"profileTestStatus"_s, content, LabelOption::WordWrap);
    layout->addWidget(m_status);

    m_progress = new QProgressBar(content);
    m_progress->setObjectName(u"profileTestProgress"_s);
    m_progress->setTextVisible(false);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);

    // Hidden until a validation error or a failure gives it text.
    m_error = make_label(QString(), u"profileTestError"_s, content, LabelOption::WordWrap);
    m_error->setVisible(false);
    layout->addWidget(m_error);

    m_coverage = make_label(QString(), u"profileTestCoverage"_s, content, LabelOption::WordWrap);
    m_coverage->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_coverage->setVisible(false);
    layout->addWidget(m_coverage);

    m_findings = new QListWidget(content);
    m_findings->setObjectName(u"profileTestFindings"_s);
    m_findings->setAccessibleName(u"Profile test findings"_s);
    m_findings->setMinimumHeight(120);
    m_findings->setWordWrap(true);
    m_findings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Stretch factor 1 lets the findings list take the height the other rows leave over.
    layout->addWidget(m_findings, 1);

    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_run_button = make_button(u"Run Test"_s, u"profileTestRunButton"_s, true, this);
    m_cancel_button = make_button(u"Cancel Test"_s, u"profileTestCancelButton"_s, false, this);
    m_cancel_button->setEnabled(false);
    m_close_button = make_button(CLOSE_TEXT, u"profileTestCloseButton"_s, false, this);
    buttons->addWidget(m_run_button);
    buttons->addWidget(m_cancel_button);
    buttons->addWidget(m_close_button);
    root->addLayout(buttons);
}

QString ProfileTestDialog::status_text() const {
    return m_status->text();
}

void ProfileTestDialog::choose_folder() {
    // The picker starts at the folder currently typed. An empty answer (the picker was dismissed)
    // leaves the field unchanged.
    const QString chosen =
        m_dialogs.choose_folder(this, {u"Choose Folder to Test"_s, m_folder->text().trimmed(), {}});
    if (!chosen.isEmpty()) {
        m_folder->setText(chosen);
    }
}

// Clears only the result widgets and the completed flag. The status text and the progress bar are
// left to the caller.
void ProfileTestDialog::drop_shown_result() {
    m_completed_result = false;
    m_findings->clear();
    m_coverage->clear();
    m_coverage->setVisible(false);
    m_error->clear();
    m_error->setVisible(false);
}

void ProfileTestDialog::on_folder_changed() {
    // Marks the folder text as changed since the active run started, which on_completed checks
    // before showing anything.
    ++m_input_generation;
    drop_shown_result();
    if (!is_running()) {
        m_status->setText(FOLDER_CHANGED);
        return;
    }
    // Whatever the running test still reports belongs to the old folder.
    ++m_run_number;
    m_worker->request_cancel();
    // Cancel was already requested here, so the button stays off until on_thread_finished restores
    // the controls.
    m_cancel_button->setEnabled(false);
    m_status->setText(FOLDER_CHANGED_DURING_RUN);
}

// Does nothing while a run is active. An invalid folder only shows the error and returns, without
// starting a run or clearing what is already shown.
void ProfileTestDialog::run_test() {
    if (is_running()) {
        return;
    }
    const QString folder = m_folder->text().trimmed();
    QString invalid;
    if (folder.isEmpty()) {
        invalid = u"Choose a folder before running the profile test."_s;
    } else if (!is_existing_folder(folder)) {
        invalid = u"The selected folder is missing or is not a folder."_s;
    }
    if (!invalid.isEmpty()) {
        m_error->setText(invalid);
        m_error->setVisible(true);
        return;
    }

    drop_shown_result();
    // Pre-increment gives each run a new number. For example, after one run and one mid-run folder
    // change the counter is 2, so the next run is 3.
    const quint64 run_number = ++m_run_number;
    m_active_input_generation = m_input_generation;

    // The relay tags every signal it forwards with run_number. The thread-finished callback is
    // added so that cleanup happens in on_thread_finished.
    WorkerReceivers<AuditWorkerResultPtr> receivers = m_relay->receivers_for(run_number);
    receivers.thread_finished = [this](QThread* finished) {
        on_thread_finished(finished);
    };
    const WorkerThread<AuditWorker> launched =
        prepare_worker_thread(this, m_relay, std::make_unique<AuditWorker>(folder, m_profile),
                              u"ProfileTestThread"_s, std::move(receivers));
    m_thread = launched.thread;
    m_worker = launched.worker;

    set_running_controls(true);
    // A 0..0 range shows a busy indicator until a determinate progress payload arrives.
    m_progress->setRange(0, 0);
    m_progress->setVisible(true);
    m_status->setText(u"Starting profile test\u2026"_s);
    // Started last, after the pointers and controls are in place, so every signal from the worker
    // finds the dialog ready.
    m_thread->start();
}

void ProfileTestDialog::cancel_test() {
    if (!is_running()) {
        return;
    }
    m_worker->request_cancel();
    m_cancel_button->setEnabled(false);
    m_status->setText(u"Cancellation requested. Partial results will be discarded."_s);
}

// The folder field and Browse stay enabled during a run, because changing the folder mid-run is
// handled by cancelling that run.
void ProfileTestDialog::set_running_controls(bool running) {
    m_run_button->setEnabled(!running);
    m_cancel_button->setEnabled(running);
    m_folder->setEnabled(true);
    m_browse_button->setEnabled(true);
    if (running) {
        m_close_button->setText(CANCEL_AND_CLOSE_TEXT);
        // One blank of slack so the longer text never clips under the style's padding.
        const int blank = std::max(2, m_close_button->fontMetrics().horizontalAdvance(u' '));
        m_close_button->setMinimumWidth(m_close_button->sizeHint().width() + blank);
    } else {
        m_close_button->setText(CLOSE_TEXT);
        m_close_button->setMinimumWidth(0);
    }
}

// Remembers to close once the thread finishes. The cancel button is already disabled when
// cancel_test or a folder change has requested cancellation before.
void ProfileTestDialog::request_close_after_run() {
    m_close_after_run = true;
    if (m_cancel_button->isEnabled()) {
        cancel_test();
    } else {
        m_worker->request_cancel(); // already cancelling; asking again is harmless
    }
}

void ProfileTestDialog::reject() {
    // Covers the Close button and Escape. While running, the dialog stays open and closes later
    // from on_thread_finished.
    if (is_running()) {
        request_close_after_run();
        return;
    }
    QDialog::reject();
}

void ProfileTestDialog::closeEvent(QCloseEvent* event) {
    if (is_running()) {
        request_close_after_run();
        // Ignoring the event keeps the window open until the worker thread has finished.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProfileTestDialog::on_stage_changed(quint64 run_number, const QString& message) {
    if (is_current(run_number)) {
        m_status->setText(message);
    }
}

void ProfileTestDialog::on_progress_changed(quint64 run_number, const WorkflowProgress& payload) {
    if (!is_current(run_number)) {
        return;
    }
    const QString detail = payload.detail.trimmed();
    if (!detail.isEmpty()) {
        m_status->setText(detail);
    }
    // Determinate payloads map onto 1000 steps. For example, a fraction of 0.4567 gives
    // lround(456.7) = 457. Other payloads fall back to the busy indicator.
    if (payload.determinate && (payload.total > 0 || payload.counts_bytes())) {
        // By bytes where the stage counts them, so a few large files still move the bar.
        constexpr int steps = 1000;
        m_progress->setRange(0, steps);
        m_progress->setValue(static_cast<int>(std::lround(payload.fraction_done() * steps)));
    } else {
        m_progress->setRange(0, 0);
    }
}

void ProfileTestDialog::on_completed(quint64 run_number, const AuditWorkerResultPtr& result) {
    // A result is shown only if both the run number and the folder-text generation still match the
    // run that produced it.
    if (!is_current(run_number) || m_input_generation != m_active_input_generation) {
        return;
    }
    // A null result pointer is reported as a failure rather than dereferenced.
    if (!result) {
        show_failure(u"Profile test returned an unexpected result."_s);
        return;
    }
    show_result(*result);
}

// For a run made stale by a folder change, this is skipped, so the FOLDER_CHANGED_DURING_RUN
// status stays visible.
void ProfileTestDialog::on_cancelled(quint64 run_number) {
    if (!is_current(run_number)) {
        return;
    }
    drop_shown_result();
    m_status->setText(u"Cancelled. Partial results were discarded; run the test again when ready."_s);
}

void ProfileTestDialog::on_failed(quint64 run_number, const QString& message) {
    if (is_current(run_number)) {
        show_failure(message);
    }
}

void ProfileTestDialog::show_failure(const QString& message) {
    drop_shown_result();
    m_error->setText(u"Profile test could not be completed: "_s + message);
    m_error->setVisible(true);
    m_status->setText(u"Test failed. No results are available."_s);
}

// The status reads like "Completed: <overall result> | 3 finding(s) | 120 inventoried file(s) | 8
// inventoried folder(s).". The findings list gets one entry per issue, or a single note when there
// are none, followed by one entry per coverage detail row.
void ProfileTestDialog::show_result(const AuditWorkerResult& result) {
    m_status->setText(
        u"Completed: %1 | %2 finding(s) | %3 inventoried file(s) | %4 inventoried folder(s)."_s.arg(
            to_string(result.summary.overall_result), QString::number(result.issues.size()),
            QString::number(result.inventory.files.size()),
            QString::number(result.inventory.directories.size())));

    m_findings->clear();
    for (const AuditIssue& issue : result.issues) {
        add_entry(m_findings, finding_text(issue));
    }
    if (result.issues.empty()) {
        add_entry(m_findings,
                  u"No findings were reported by the enabled checks. Review coverage before drawing "
                  u"conclusions."_s);
    }

    const CheckCoverageDisplay coverage = build_check_coverage_display(result.coverage_ledger);
    // The summary and exceptions lines are always present; the warning and the workflow note are
    // added only when the coverage display provides them.
    QStringList lines{coverage.summary_text, coverage.exceptions_text};
    if (coverage.warning_text) {
        lines << *coverage.warning_text;
    }
    if (coverage.workflow_note_text) {
        lines << *coverage.workflow_note_text;
    }
    m_coverage->setText(lines.join(u'\n'));
    m_coverage->setVisible(true);
    for (const CheckCoverageDetailRow& row : coverage.detail_rows) {
        add_entry(m_findings, u"Coverage \u2014 %1: %2 \u2014 %3 \u2014 %4"_s.arg(
                                  row.category_label, row.relative_path, row.reason_text, row.evidence_text));
    }
    m_completed_result = true;
}

void ProfileTestDialog::on_thread_finished(QThread* thread) {
    // Ignores a finished signal from any thread other than the one this dialog currently tracks.
    if (thread != m_thread) {
        return;
    }
    // Its finished signal has arrived, so this wait only covers the thread's last few steps.
    thread->wait();
    // The worker is deleted only after wait() has returned. Clearing the pointers marks the dialog
    // as idle for the next run.
    delete std::exchange(m_worker, nullptr);
    m_thread = nullptr;
    // Deferred deletion, because this handler runs in response to the thread's own finished
    // notification.
    thread->deleteLater();

    m_progress->setVisible(false);
    set_running_controls(false);
    // The exchange resets the flag before closing, so a dialog shown again does not close by
    // itself. Calling QDialog::reject directly skips the running check in the override.
    if (std::exchange(m_close_after_run, false)) {
        QDialog::reject();
    }
}

} // namespace norvale

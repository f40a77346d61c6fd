#pragma once

#include "profiles/profile_model.h"
#include "workflows/audit_worker_result.h"
#include "workflows/workflow_progress.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QThread>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace norvale {

class AuditWorker;
class DialogResponder;
class ProfileTestRelay;

// A one-time check of a chosen folder with a profile held in memory. Saves nothing, records nothing,
// watches nothing afterwards; the caller reads `has_completed_result` once the dialog has closed.
class ProfileTestDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileTestDialog)

public:
    // `dialogs` answers the folder picker and must outlive the dialog.
    ProfileTestDialog(PackageProfile profile, const QString& start_folder, DialogResponder& dialogs,
                      QWidget* parent = nullptr);
    ~ProfileTestDialog() override;

    bool is_running() const { return m_thread != nullptr; }
    // True only while the findings shown belong to a completed run for the folder in the field.
    bool has_completed_result() const { return m_completed_result; }

    QLineEdit* folder_field() const { return m_folder; }
    QString status_text() const;

    void run_test();
    void cancel_test();

public slots:
    // Escape and "Close": close when idle, otherwise cancel and close once the thread has ended.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_ui();
    void choose_folder();
    void on_folder_changed();
    void drop_shown_result();
    void set_running_controls(bool running);
    void request_close_after_run();

    bool is_current(quint64 run_number) const { return m_thread != nullptr && run_number == m_run_number; }
    void on_stage_changed(quint64 run_number, const QString& message);
    void on_progress_changed(quint64 run_number, const WorkflowProgress& payload);
    void on_completed(quint64 run_number, const AuditWorkerResultPtr& result);
    void on_cancelled(quint64 run_number);
    void on_failed(quint64 run_number, const QString& message);
    void show_failure(const QString& message);
    void on_thread_finished(QThread* thread);
    void show_result(const AuditWorkerResult& result);

    const PackageProfile m_profile;
    DialogResponder& m_dialogs;
    ProfileTestRelay* m_relay = nullptr;
    QPointer<QThread> m_thread;
    AuditWorker* m_worker = nullptr; // lives on m_thread; deleted once the thread has ended

    quint64 m_run_number = 0;
    quint64 m_input_generation = 0;
    quint64 m_active_input_generation = 0;
    bool m_close_after_run = false;
    bool m_completed_result = false;

    QLabel* m_heading = nullptr;
    QToolButton* m_checks_toggle = nullptr;
    QLabel* m_checks_summary = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse_button = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_coverage = nullptr;
    QListWidget* m_findings = nullptr;
    QPushButton* m_run_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QPushButton* m_close_button = nullptr;
};

} // namespace norvale

#pragma once

#include "core/scan_model.h"
#include "integrity/manifest_model.h"
#include "workflows/worker_protocol.h"
#include "workflows/workflow_progress.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace norvale {

// Where a saved record goes: tested before the run starts (check_manifest_destination), written by
// the run through a staged file.
struct RecordDestination {
    QString path;
    bool overwrite = false;
    std::optional<QString> protected_root; // the examined folder, never written into
};

// What one record run hands back. Immutable value.
struct RecordSaveResult {
    std::shared_ptr<const Sha256Manifest> record;
    std::optional<QString> saved_path; // the destination as given, when one was written
    qint64 elapsed_ms = 0;
};

using RecordSaveResultPtr = std::shared_ptr<const RecordSaveResult>;

// The progress payload of hashing a record: files and bytes.
WorkflowProgress record_hashing_progress(qint64 hashed_files, qint64 total_files, qint64 hashed_bytes,
                                         qint64 total_bytes);

// One saved record of an inventory already scanned (a check's), hashed off the GUI thread and, with a
// destination, written: create it without a parent, move it to a new thread and connect the thread's
// start to `run`. It emits `started`, stage and progress signals, then exactly one of `completed`,
// `cancelled` or `failed`, chosen by a WorkerTerminal. The record is written out of sight and moved
// into place only once no cancel request was accepted, so a cancelled run leaves no file behind and a
// completed one has written it.
class RecordSaveWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordSaveWorker)

public:
    RecordSaveWorker(std::shared_ptr<const ScanInventory> inventory, QString package_name,
                     std::optional<RecordDestination> destination);

    // Runs the whole record on the calling (worker) thread. Once only.
    void run();

    // Callable from any thread. False when the run has already chosen its end or is writing the file
    // into place.
    bool request_cancel();

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const norvale::RecordSaveResultPtr& result);
    void cancelled();
    void failed(const QString& message);

private:
    RecordSaveResultPtr execute();
    void cancellation_point() const;
    void send_progress(WorkflowProgress payload);

    std::shared_ptr<const ScanInventory> m_inventory;
    QString m_package_name;
    std::optional<RecordDestination> m_destination;
    WorkerTerminal m_terminal;
    bool m_ran = false;
    WorkflowProgressFilter m_progress_filter;
};

} // namespace norvale

Q_DECLARE_METATYPE(norvale::RecordSaveResultPtr)

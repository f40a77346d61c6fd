#pragma once

#include "integrity/export_write.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace norvale::cli {

// One output file asked for on the command line.
struct PlannedOutput {
    QString option; // "--csv", "--record", ...
    QString kind;   // "csv", "record", ... as the JSON document names it
    QString label;  // "CSV report", ... as the summary names it
    QString path;
    Exporter exporter;
    std::vector<QString> protected_paths; // the folders the export must stay out of
};

// Refuses, before any work starts, every output that the export would refuse at the end (by the
// export guard itself, with its own messages), the same file named for two outputs, and an output
// that would replace one of the `inputs`. Throws Error with the first refusal.
void preflight_outputs(const std::vector<PlannedOutput>& outputs, bool overwrite, const QStringList& inputs);

// The written outputs: what the summary prints and the JSON document's "outputs".
class WrittenOutputs {
public:
    void add(const PlannedOutput& output);
    QString summary_lines() const; // "{label}: {path}" lines, each ending in a line feed
    QJsonArray to_json() const;
    bool empty() const noexcept { return m_written.empty(); }

private:
    std::vector<PlannedOutput> m_written;
};

// A run whose outputs could be moved into place only in part: the message says what failed and
// `written` exactly which outputs replaced their destinations before it.
class PartlyWrittenError : public Error {
public:
    PartlyWrittenError(const QString& message, WrittenOutputs written);
    const WrittenOutputs& written() const noexcept { return m_written; }
    QString type_name() const override { return QStringLiteral("PartlyWrittenError"); }

private:
    WrittenOutputs m_written;
};

// Writes the outputs of one run as a unit: `write_one` exports each in turn (staged out of sight),
// with an interrupt test before each, and then all are moved into place together. An interrupt or a
// failure before the move leaves every destination as it was. Throws InterruptedError with
// `cancelled_message`, or what commit_outputs throws.
WrittenOutputs write_outputs_together(const std::vector<PlannedOutput>& outputs,
                                      const QString& cancelled_message,
                                      const std::function<void(const PlannedOutput&)>& write_one);

// Moves the outputs staged in `batch` (staged in the order of `outputs`) into place and returns
// them as written. Throws PartlyWrittenError when one fails after others were written, Error when
// the first fails.
WrittenOutputs commit_outputs(ExportBatch& batch, const std::vector<PlannedOutput>& outputs);

} // namespace norvale::cli

/*
 * Checks requested output files before work starts, then writes them as one staged batch and
 * reports which reached their destinations. preflight_outputs runs first. write_outputs_together
 * then stages each output through a writer supplied by the caller, inside an ExportBatch scope,
 * checks the interrupt flag, and hands the batch to commit_outputs. That function maps the
 * committed entries back to the PlannedOutput list by position, and WrittenOutputs keeps those
 * entries for the summary text and the JSON "outputs" array.
 */
#include "cli/cli_outputs.h"

#include "cli/cli_console.h"
#include "cli/cli_interrupt.h"

#include "integrity/path_safety.h"
#include "reports/report_text.h"
#include "support/path_resolution.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace norvale::cli {
namespace {

// Only an Equal result counts as the same file; a path inside another, in either direction, does
// not.
bool same_file(const QString& a, const QString& b) {
    return classify_path_containment(a, b) == ContainmentRelation::Equal;
}

} // namespace

void preflight_outputs(const std::vector<PlannedOutput>& outputs, bool overwrite, const QStringList& inputs) {
    // Each output is compared only with earlier ones, so a clash is reported once and names the
    // earlier option first, e.g. "--csv and --record" when --csv was given first.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const PlannedOutput& output = outputs[i];
        for (std::size_t j = 0; j < i; ++j) {
            if (same_file(output.path, outputs[j].path)) {
                throw Error(u"%1 and %2 name the same file '%3'."_s.arg(outputs[j].option, output.option,
                                                                        output.path));
            }
        }
        for (const QString& input : inputs) {
            if (same_file(output.path, input)) {
                throw Error(u"%1 would replace the input file '%2'."_s.arg(output.option, output.path));
            }
        }
        const ExportRequest request{
            .destination = output.path,
            .overwrite = overwrite,
            .protected_paths = output.protected_paths,
            .variant = export_write_variant(output.exporter),
            .messages = export_messages(output.exporter),
        };
        // An ExportWriteError from the guard is rethrown as Error with the same message, so
        // callers of this function see a single error type.
        try {
            check_export_destination(request);
            // Found now rather than after the work: the write would fail on a missing folder.
            const QFileInfo info(output.path);
            if (!info.absoluteDir().exists()) {
                throw Error(
                    u"The folder for %1 does not exist: '%2'."_s.arg(output.option, info.absolutePath()));
            }
            // A file really written there, and removed again.
            check_export_destination_writable(request);
        } catch (const ExportWriteError& error) {
            throw Error(error.message());
        }
    }
}

void WrittenOutputs::add(const PlannedOutput& output) {
    m_written.push_back(output);
}

// One "label: absolute path" line per written output, in the order they were added.
QString WrittenOutputs::summary_lines() const {
    QString lines;
    for (const PlannedOutput& output : m_written) {
        lines += output.label + u": "_s + resolved_absolute_path(output.path) + u"\n"_s;
    }
    return lines;
}

QJsonArray WrittenOutputs::to_json() const {
    QJsonArray array;
    for (const PlannedOutput& output : m_written) {
        array.append(QJsonObject{{u"kind"_s, output.kind}, {u"path"_s, resolved_absolute_path(output.path)}});
    }
    return array;
}

PartlyWrittenError::PartlyWrittenError(const QString& message, WrittenOutputs written)
    : Error(message)
    , m_written(std::move(written)) {}

WrittenOutputs commit_outputs(ExportBatch& batch, const std::vector<PlannedOutput>& outputs) {
    WrittenOutputs written;
    try {
        batch.commit();
    } catch (const ExportWriteError& error) {
        // The number of committed entries tells how many outputs were moved before the failure.
        // Because staging followed the order of `outputs`, these are its first `count` entries;
        // the second bound keeps the index in range if the lengths differ.
        const std::size_t count = batch.committed().size();
        for (std::size_t i = 0; i < count && i < outputs.size(); ++i) {
            written.add(outputs[i]);
        }
        // When nothing had been written yet, the failure is reported as a plain Error and not as
        // PartlyWrittenError.
        if (written.empty()) {
            throw Error(error.message());
        }
        // The message is built first: the list is moved into the error after.
        const QString message =
            error.message() + u"\nWritten before the failure:\n"_s + written.summary_lines();
        throw PartlyWrittenError(message, std::move(written));
    }
    // After a full commit, the same mapping by position gives the list of written outputs.
    for (std::size_t i = 0; i < batch.committed().size() && i < outputs.size(); ++i) {
        written.add(outputs[i]);
    }
    return written;
}

WrittenOutputs write_outputs_together(const std::vector<PlannedOutput>& outputs,
                                      const QString& cancelled_message,
                                      const std::function<void(const PlannedOutput&)>& write_one) {
    ExportBatch batch;
    {
        // The scope object lives only for the staging loop: it is destroyed at the closing brace
        // before the commit, and also when write_one or the interrupt test throws out of the loop.
        const ExportBatch::Scope staging(batch);
        for (const PlannedOutput& output : outputs) {
            if (interrupted()) {
                throw InterruptedError(cancelled_message);
            }
            write_one(output);
        }
    }
    // A second test catches an interrupt that arrived during the last write_one, so nothing is
    // moved into place once the flag is set.
    if (interrupted()) {
        throw InterruptedError(cancelled_message);
    }
    return commit_outputs(batch, outputs);
}

} // namespace norvale::cli

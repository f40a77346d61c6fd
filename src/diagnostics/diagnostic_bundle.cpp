/*
 * Builds the diagnostic ZIP handed to support. create_diagnostic_bundle picks a folder, then feeds
 * ZipWriter in a fixed order: the redacted support summary, each readable diagnostics file sorted
 * by name, the manifest, and a warnings list when some files could not be read. ZipWriter holds
 * the open libzip archive and throws DiagnosticBundleError on any libzip failure; until close()
 * succeeds its destructor discards the archive, so a throw midway leaves no new bundle. Unreadable
 * files are recorded as partial failures instead of throwing.
 */
#include "diagnostics/diagnostic_bundle.h"

#include "diagnostics/diagnostic_error_code.h"
#include "diagnostics/diagnostic_json.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "diagnostics/redaction.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString kInfoEntry = u"diagnostic_info.txt"_s;
const QString kManifestEntry = u"diagnostic_manifest.json"_s;
const QString kWarningsEntry = u"bundle_warnings.txt"_s;
// Written into every manifest as redaction_version.
constexpr int kRedactionVersion = 1;

struct PartialFailure {
    QString file;
    QString reason;
};

std::string utf8(const QString& text) {
    return text.toStdString();
}

QByteArray encoded_path(const QString& path) {
#ifdef Q_OS_WIN
    // libzip takes UTF-8 names on Windows and opens them as wide-character paths.
    return QDir::toNativeSeparators(path).toUtf8();
#else
    // Elsewhere the path is converted with Qt's local file-name encoding.
    return QFile::encodeName(path);
#endif
}

// Turns the error number filled in by zip_open into its message text, releasing the temporary
// error object before returning.
QString zip_error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// One archive being written; dropped without a trace unless it is closed.
class ZipWriter {
public:
    // ZIP_TRUNCATE starts from an empty archive even when a file of that name exists.
    explicit ZipWriter(const QString& path)
        : m_path(path) {
        int code = 0;
        m_archive = zip_open(encoded_path(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (m_archive == nullptr) {
            throw DiagnosticBundleError(u"Unable to create the diagnostic bundle '%1': %2"_s.arg(
                QDir::toNativeSeparators(path), zip_error_text(code)));
        }
    }
    // Reached with a live archive only when close() was never called or failed, so the unfinished
    // archive is dropped.
    ~ZipWriter() {
        if (m_archive != nullptr) {
            zip_discard(m_archive);
        }
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void add(const QString& name, const QByteArray& content) {
        // libzip reads the data only when the archive is closed, so it gets a copy of its own.
        void* copy = std::malloc(static_cast<std::size_t>(std::max<qsizetype>(content.size(), 1)));
        if (copy == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(copy, content.constData(), static_cast<std::size_t>(content.size()));
        zip_source_t* source =
            zip_source_buffer(m_archive, copy, static_cast<zip_uint64_t>(content.size()), /*freep=*/1);
        if (source == nullptr) {
            std::free(copy);
            fail(name);
        }
        const zip_int64_t index =
            zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A source that was not added still belongs to the caller, so it is freed here; once
        // added, the archive owns it.
        if (index < 0) {
            zip_source_free(source);
            fail(name);
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        // Level 0 selects libzip's default DEFLATE level; each entry is stamped with the current
        // time, not the source file's time.
        if (zip_set_file_compression(m_archive, entry, ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(m_archive, entry, std::time(nullptr), 0) != 0) {
            fail(name);
        }
        ++m_count;
    }

    // Writes the archive (libzip replaces the file in one step).
    void close() {
        if (zip_close(m_archive) != 0) {
            fail(QString());
        }
        // Cleared only after a successful close, so the destructor never discards a written
        // archive.
        m_archive = nullptr;
    }

    int count() const { return m_count; }

private:
    // Reads the archive's last error; an empty entry name means the failure came from closing.
    [[noreturn]] void fail(const QString& entry) {
        const QString reason = QString::fromUtf8(zip_strerror(m_archive));
        const QString where = QDir::toNativeSeparators(m_path);
        if (entry.isEmpty()) {
            throw DiagnosticBundleError(
                u"Unable to write the diagnostic bundle '%1': %2"_s.arg(where, reason));
        }
        throw DiagnosticBundleError(
            u"Unable to add '%1' to the diagnostic bundle '%2': %3"_s.arg(entry, where, reason));
    }

    QString m_path;
    zip_t* m_archive = nullptr;
    int m_count = 0;
};

// Qt reports a refused open as a plain open error, so the kind is looked up afterwards.
QString failure_reason(const QFile& file) {
    const QFileInfo info(file.fileName());
    // Checked in this order: a missing file is file_not_found, a refused or unreadable one
    // permission_denied, anything else read_error.
    if (!info.exists()) {
        return u"file_not_found"_s;
    }
    if (file.error() == QFileDevice::PermissionsError || !info.isReadable()) {
        return u"permission_denied"_s;
    }
    return u"read_error"_s;
}

// The file's bytes; absent with the reason when it cannot be read.
std::optional<QByteArray> read_diagnostics_file(const QString& path, QString& reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = failure_reason(file);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = failure_reason(file);
        return std::nullopt;
    }
    return bytes;
}

// Each failure becomes an object with "file" and "reason", kept in the order the files were tried.
nlohmann::ordered_json failures_json(const std::vector<PartialFailure>& failures) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PartialFailure& failure : failures) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        item["file"] = utf8(failure.file);
        item["reason"] = utf8(failure.reason);
        list.push_back(std::move(item));
    }
    return list;
}

nlohmann::ordered_json manifest_json(UtcMicros now, const QStringList& included,
                                     const std::vector<PartialFailure>& failures) {
    const std::map<QString, QString> context = diagnostic_context_snapshot();
    // A key missing from the context becomes an empty string; previous_abnormal_exit is true only
    // for the exact value "yes".
    const auto field = [&context](const QString& key) {
        const auto found = context.find(key);
        return found != context.end() ? found->second : QString();
    };
    nlohmann::ordered_json manifest = nlohmann::ordered_json::object();
    manifest["schema_version"] = diagnostics_schema_version();
    manifest["created_at"] = utf8(format_utc_iso_seconds(now));
    manifest["session_id"] = utf8(field(u"session_id"_s));
    manifest["app_version"] = utf8(field(u"version"_s));
    manifest["build_channel"] = utf8(field(u"build_channel"_s));
    manifest["previous_abnormal_exit"] = field(u"previous_session_abnormal_exit"_s) == u"yes"_s;
    manifest["redaction_version"] = kRedactionVersion;
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (const QString& name : included) {
        names.push_back(utf8(name));
    }
    manifest["files_included"] = std::move(names);
    manifest["partial_failures"] = failures_json(failures);
    return manifest;
}

} // namespace

QByteArray diagnostics_file_bundle_bytes(const QByteArray& file_bytes) {
    QString text = decode_utf8_dropping_invalid(file_bytes);
    text.replace(u"\r\n"_s, u"\n"_s);
    return redact_text(text).toUtf8();
}

// Only whole seconds are kept, so two bundles made in the same second into the same folder share a
// name and the later replaces the earlier.
QString diagnostic_bundle_file_name(UtcMicros now_utc) {
    return u"Norvale-Diagnostics-"_s + to_qdatetime_utc(now_utc).toString(u"yyyyMMdd-HHmmss"_s) + u".zip"_s;
}

QString create_diagnostic_bundle(const std::optional<QString>& destination_dir,
                                 std::optional<UtcMicros> now_utc) {
    const std::optional<QString> logs_dir = get_logs_dir();
    const UtcMicros now = now_utc.value_or(now_utc_micros());
    const QString file_name = diagnostic_bundle_file_name(now);

    // A given destination wins even when it is an empty string, which then throws below instead of
    // falling back to the logs folder.
    const QString folder =
        destination_dir.has_value() ? destination_dir.value_or(QString()) : logs_dir.value_or(QString());
    if (folder.isEmpty()) {
        throw DiagnosticBundleError(u"The diagnostics logs folder is not available."_s);
    }
    if (!QDir().mkpath(folder)) {
        throw DiagnosticBundleError(
            u"Unable to create the diagnostic bundle folder '%1'."_s.arg(QDir::toNativeSeparators(folder)));
    }
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(file_name));

    ZipWriter zip(path);
    QStringList included;
    std::vector<PartialFailure> failures;

    zip.add(kInfoEntry, (redact_text(support_summary()) + u'\n').toUtf8());
    included.append(kInfoEntry);

    QStringList candidates = diagnostics_file_candidates();
    // Sorted by bare file name in code-point order, so the entry order does not depend on folders;
    // stable_sort keeps the original order for equal names.
    std::stable_sort(candidates.begin(), candidates.end(), [](const QString& a, const QString& b) {
        return less_code_points(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    for (const QString& candidate : candidates) {
        const QString name = QFileInfo(candidate).fileName();
        QString reason;
        const std::optional<QByteArray> bytes = read_diagnostics_file(candidate, reason);
        if (!bytes) {
            failures.push_back({name, reason});
            continue;
        }
        // The entry is named by the file's base name only, without its folder.
        zip.add(name, diagnostics_file_bundle_bytes(*bytes));
        included.append(name);
    }

    // Written after all files so it lists exactly what was included and what failed.
    zip.add(kManifestEntry, diagnostics::diagnostic_json_bytes(manifest_json(now, included, failures)));
    if (!failures.empty()) {
        zip.add(kWarningsEntry,
                redact_text(QString::fromUtf8(diagnostics::diagnostic_json_bytes(failures_json(failures))))
                    .toUtf8());
    }
    zip.close();

    // file_count counts every entry written: three candidates with one unreadable give summary,
    // two files, manifest and warnings, so 5. error_code is APP_ABNORMAL_EXIT when any file
    // failed, else empty.
    log_info(u"Diagnostic bundle created"_s, u"diagnostics_bundle_created"_s,
             {{u"bundle_name"_s, file_name},
              {u"file_count"_s, zip.count()},
              {u"partial_failure_count"_s, static_cast<int>(failures.size())},
              {u"error_code"_s, failures.empty() ? QString() : DiagnosticErrorCode::APP_ABNORMAL_EXIT}});
    return path;
}

} // namespace norvale

/*
 * Turns a SHA-256 record into text in the GNU sha256sum checksum format and writes it out. Each
 * entry becomes one binary-mode line ("*" before the path), and the whole text is built inside the
 * export call.
 */
#include "reports/checksum_list.h"

#include "reports/csv_writer.h"
#include "reports/inventory_csv.h"

using namespace Qt::StringLiterals;

namespace norvale {

QString sha256_checksum_line(const ManifestEntry& entry) {
    const QString& path = entry.relative_path;
    // Most paths take the plain form; only the three characters that would split or alter a line
    // force the escaped form.
    const bool needs_escape = path.contains(u'\\') || path.contains(u'\n') || path.contains(u'\r');
    if (!needs_escape) {
        // sha256sum --check reads standard input for a name of "-" alone; any other name, "sub/-"
        // included, is taken as it stands.
        return entry.sha256 + u" *"_s + (path == u"-"_s ? u"./-"_s : path);
    }
    QString escaped;
    escaped.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == u'\\') {
            escaped += u"\\\\"_s;
        } else if (c == u'\n') {
            escaped += u"\\n"_s;
        } else if (c == u'\r') {
            escaped += u"\\r"_s;
        } else {
            escaped += c;
        }
    }
    // The leading backslash tells sha256sum to unescape the path. For the path x\y, the line is a
    // backslash, the digest, " *" and then x\\y.
    return u'\\' + entry.sha256 + u" *"_s + escaped;
}

QString build_manifest_sha256_text(const Sha256Manifest& manifest) {
    const std::vector<ManifestEntry> entries = entries_in_identity_order(manifest);
    if (entries.empty()) {
        return u"\n"_s;
    }
    QString text;
    for (const ManifestEntry& entry : entries) {
        text += sha256_checksum_line(entry);
        text += u'\n';
    }
    return text;
}

void export_manifest_sha256(const Sha256Manifest& manifest, const QString& destination, bool overwrite,
                            const std::optional<QString>& audit_root) {
    // The text builder is passed as a lambda, so the text is built within the export call.
    write_csv_export<ManifestInteropExportIOError>(
        Exporter::Sha256Export, destination, overwrite, protected_path_list(audit_root),
        [&manifest] { return build_manifest_sha256_text(manifest); });
}

} // namespace norvale

/*
 * Writes text and JSON to the standard streams as UTF-8 bytes, all through one helper that writes
 * and then flushes at once, so each call's output appears immediately.
 */
#include "cli/cli_console.h"

#include <QJsonDocument>

#include <cstdio>

namespace norvale::cli {
namespace {

void write_bytes(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void write_out(const QString& text) {
    write_bytes(stdout, text.toUtf8());
}

void write_err(const QString& text) {
    write_bytes(stderr, text.toUtf8());
}

void write_json(const QJsonObject& document) {
    write_bytes(stdout, QJsonDocument(document).toJson(QJsonDocument::Indented));
}

} // namespace norvale::cli

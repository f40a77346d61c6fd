#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace norvale::diagnostics {

// The bytes of the runtime's JSON files: keys in insertion order, two-space indentation, every
// non-ASCII character as a lower-case \u escape, the platform's text line end, no final newline.
QByteArray diagnostic_json_bytes(const nlohmann::ordered_json& value);

// The object stored at `path`; an empty object when the file is missing, unreadable, not JSON or
// holds another kind of value.
nlohmann::ordered_json read_json_object_or_empty(const QString& path);

// Replaces the file's content in place. False on any failure.
bool write_file_in_place(const QString& path, const QByteArray& bytes);

} // namespace norvale::diagnostics

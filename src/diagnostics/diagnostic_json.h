#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace norvale::diagnostics {

// The bytes of the runtime's JSON files: keys in insertion order, two-space indentation, every
// non-ASCII character as a lower-case \u escape, the platform's text line end, no final newline.
QByteArray diagnostic_json_bytes(const nlohmann::ordered_json& value);

// The object stored at `path`, read as json_object_or_empty reads bytes; also an empty object when the
// file is missing or unreadable.
nlohmann::ordered_json read_json_object_or_empty(const QString& path);

// The object that `bytes` hold; an empty object when they are not JSON, nest more than
// kParserNestingLimit arrays and objects inside each other, or hold another kind of value.
nlohmann::ordered_json json_object_or_empty(const QByteArray& bytes);

// Replaces the file's content in place. False on any failure.
bool write_file_in_place(const QString& path, const QByteArray& bytes);

} // namespace norvale::diagnostics

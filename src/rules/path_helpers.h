#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace norvale {

// What a backslash in a path is: a folder separator (configured paths, and everything on Windows),
// or, where file systems allow it in names, a character of the name.
enum class Backslash { Separator, NameCharacter };

// A configured path in forward-slash, root-relative form ("." stays "."), or the empty text.
// ".." segments are kept; validate_root_relative_path refuses them.
QString normalize_relative_path(const QString& raw, Backslash backslash = Backslash::Separator);

// Absent when `raw` is an acceptable root-relative path, otherwise the message saying why not.
std::optional<QString> validate_root_relative_path(const QString& raw,
                                                   Backslash backslash = Backslash::Separator);

// True only for a path in its plain form: validate_root_relative_path accepts it and
// normalize_relative_path returns it unchanged. A quick test for the common case; a path it turns
// down may still be acceptable and has to go through those two.
bool is_plain_relative_path(QStringView path);

// The trimmed extension with a leading dot added when missing; empty for a blank input. Case is kept.
QString normalize_extension(const QString& raw);

// Device names Windows reserves in any folder (compared case-folded, before the first dot).
const QStringList& windows_reserved_names();
bool is_windows_reserved_name(const QString& segment);

} // namespace norvale

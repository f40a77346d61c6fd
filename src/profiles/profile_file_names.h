#pragma once

#include <QString>

#include <optional>

namespace norvale {

// A file stem made only of ASCII letters, digits, ".", "_" and "-": blanks become "-", every other
// run of characters becomes one "-", leading and trailing "-", "." and "_" go, at most 96
// characters are kept; an empty result becomes `fallback`.
QString safe_file_stem(const QString& text, const QString& fallback);

// `stem` + ".json" when no entry of that name exists in `folder`, else the first free
// `stem`-n.json for n = 2 .. 9999; absent when all are taken.
std::optional<QString> free_json_file_name(const QString& folder, const QString& stem);

} // namespace norvale

#pragma once

#include "integrity/comparison_model.h"
#include "support/strict_json.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace norvale {

// The result as its JSON object, keys in code-point order. Runs the result check first.
JsonValue comparison_to_dict(const ManifestComparisonResult& result);

// The comparison record's text, written like a saved record. Runs the result check first.
QString comparison_to_json_text(const ManifestComparisonResult& result);

// The strict reader on an already parsed value, from the root-object test on; paths come back
// normalised and the lists ordered. Throws ComparisonValidationError.
ManifestComparisonResult comparison_from_dict(const JsonValue& value);

// The strict reader on text: size limit, one leading byte-order mark removed, strict parsing,
// depth limit, then comparison_from_dict. Throws ComparisonValidationError.
ManifestComparisonResult comparison_from_json_text(const QString& text);

// The reader on a file's raw bytes; `path` only names the file in messages.
ManifestComparisonResult comparison_from_file_content(const QByteArray& content, const QString& path);

// Reads and validates the comparison record at `path`. Throws ComparisonIOError when it cannot be
// read and ComparisonValidationError for its content.
ManifestComparisonResult load_comparison(const QString& path);

// Writes the record by the export procedure, refusing each protected root and anything inside it.
// Throws ComparisonValidationError for an invalid result or one the reader would refuse (more than
// 12 MiB of text), and ComparisonIOError when the destination is refused or the write fails; the
// destination is then unchanged.
void save_comparison(const ManifestComparisonResult& result, const QString& destination,
                     bool overwrite = false, const std::vector<QString>& protected_roots = {});

} // namespace norvale

#pragma once

#include "support/error.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace norvale {

inline constexpr int COMPARISON_VERSION = 1;
inline constexpr qint64 COMPARISON_MAX_JSON_BYTES = 12582912;
inline constexpr int COMPARISON_MAX_JSON_DEPTH = 64;
inline constexpr qint64 COMPARISON_MAX_LIST_ENTRIES = 500000;

enum class ComparisonStatus {
    IDENTICAL,
    CHANGED,
};

QString to_string(ComparisonStatus status);
std::optional<ComparisonStatus> parse_comparison_status(const QString& text);

struct ComparedFile {
    QString relative_path;
    qint64 size_bytes = 0;
    QString sha256;

    bool operator==(const ComparedFile& other) const = default;
};

// Old and new never agree in both size and digest.
struct ModifiedComparisonFile {
    QString relative_path; // as the earlier record has it
    qint64 old_size_bytes = 0;
    qint64 new_size_bytes = 0;
    QString old_sha256;
    QString new_sha256;

    bool operator==(const ModifiedComparisonFile& other) const = default;
};

// A removed/added pair with the same content found nowhere else in either record.
struct LikelyRenamedFile {
    QString old_relative_path;
    QString new_relative_path;
    qint64 size_bytes = 0;
    QString sha256;

    bool operator==(const LikelyRenamedFile& other) const = default;
};

struct ManifestComparisonResult {
    int comparison_version = COMPARISON_VERSION;
    ComparisonStatus status = ComparisonStatus::IDENTICAL;
    QString old_package_name;
    QString new_package_name;
    qint64 old_total_files = 0;
    qint64 new_total_files = 0;
    std::vector<ComparedFile> added_files;   // all lists by case-folded path
    std::vector<ComparedFile> removed_files; // a renamed file's old path stays here
    std::vector<ModifiedComparisonFile> modified_files;
    std::vector<ComparedFile> unchanged_files;
    std::vector<LikelyRenamedFile> likely_renamed_files; // by old path, then new path, case-folded

    bool operator==(const ManifestComparisonResult& other) const = default;
};

using ManifestComparisonResultPtr = std::shared_ptr<const ManifestComparisonResult>;

class ComparisonError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ComparisonError"); }
};

// Malformed, inconsistent or unsupported content.
class ComparisonValidationError : public ComparisonError {
public:
    using ComparisonError::ComparisonError;
    QString type_name() const override { return QStringLiteral("ComparisonValidationError"); }
};

// Reading or writing the file failed, or the destination was refused.
class ComparisonIOError : public ComparisonError {
public:
    using ComparisonError::ComparisonError;
    QString type_name() const override { return QStringLiteral("ComparisonIOError"); }
};

// The file-value checks, each with a context prefix such as "old_manifest" or "added_files[3]";
// each returns the message of its first problem.
std::optional<QString> check_compared_path(const QString& context, const QString& relative_path);
std::optional<QString> check_compared_size(const QString& context, qint64 size_bytes);
std::optional<QString> check_compared_sha256(const QString& context, const QString& sha256);
// All three in order; throws ComparisonValidationError.
void validate_compared_file_values(const QString& context, const QString& relative_path, qint64 size_bytes,
                                   const QString& sha256);

// The result check, run on every result that is made, written or read. Throws
// ComparisonValidationError with the first problem found.
void validate_comparison_result(const ManifestComparisonResult& result);

// The lists in their fixed order (see ManifestComparisonResult).
void sort_comparison_lists(ManifestComparisonResult& result);

} // namespace norvale

Q_DECLARE_METATYPE(norvale::ManifestComparisonResultPtr)

#pragma once

#include "integrity/manifest_verification.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvale {

// One line of the verification results table.
struct VerificationRow {
    QString kind_label; // "Exact Match", "Missing", "Modified", "Not Examined", "Not in Saved Record",
                        // "Scan Issue", "Unexpected"
    QString path;
    QString detail;

    bool operator==(const VerificationRow& other) const = default;
};

// The verification results table. Immutable value.
struct VerificationRows {
    std::vector<VerificationRow> rows; // by folded kind label, path, detail

    bool operator==(const VerificationRows& other) const = default;
};

// Each returns the message of the first unusable path, or nothing when both are usable.
std::optional<QString> validate_verify_request(const QString& manifest_path, const QString& package_path);
std::optional<QString> validate_checksum_verify_request(const QString& list_path,
                                                        const QString& package_path);
std::optional<QString> validate_post_copy_verify_request(const QString& saved_record_path,
                                                         const QString& destination_folder_path);

VerificationRows build_verification_rows(const ManifestVerificationResult& verification);

// The last component of a path as a report names it, "-" when there is none.
QString path_reference_name(const QString& path);

} // namespace norvale

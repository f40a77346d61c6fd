#pragma once

#include <QString>

#include <optional>

namespace norvale {

struct StorageRootResult {
    QString root;   // the current root path, also on failure
    QString status; // "existing_selvane", "migrated_from_legacy", "migration_failed", "created_selvane",
                    // "create_failed"
    std::optional<QString> legacy_root;
    std::optional<QString> error;
};

// Resolves (and creates or migrates) the application data root. No cache: re-examines the disk.
StorageRootResult ensure_customer_app_data_root();

std::optional<QString> ensure_profiles_dir();
std::optional<QString> ensure_customer_records_documents_dir();
std::optional<QString> ensure_customer_reports_documents_dir();
std::optional<QString> ensure_customer_profiles_documents_dir();
std::optional<QString> migrate_legacy_profiles_to_documents_if_needed();

// The folder in which user profiles live. Throws FileSystemError only when even the last
// fallback cannot be created.
QString user_profiles_dir();

} // namespace norvale

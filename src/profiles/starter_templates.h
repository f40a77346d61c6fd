#pragma once

#include "profiles/profile_errors.h"
#include "profiles/profile_model.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

inline const QString STARTER_TEMPLATE_INDEX_FILE_NAME = QStringLiteral("starter_templates.json");

// A read-only profile that ships with the application, with the texts that describe it.
struct StarterProfileTemplate {
    QString template_id;
    QString name;
    QString description;
    QString intended_use;
    QStringList what_it_checks; // never empty
    QStringList does_not_check; // never empty
    QStringList notes;          // never empty
    QString profile_path;       // resolved path of the template's profile file
    PackageProfile profile;
};

// All templates of the shipped index (starter_templates_dir()) in index order. Throws
// ProfileValidationError, or the profile errors of a template's profile file.
std::vector<StarterProfileTemplate> load_starter_templates();
// The same for the index in `templates_dir`.
std::vector<StarterProfileTemplate> load_starter_templates_from(const QString& templates_dir);

// The template whose id equals `template_id` exactly; reloads the index on every call.
// Throws ProfileValidationError "Unknown starter template ID '...'." when there is none.
StarterProfileTemplate find_starter_template(const QString& template_id);
StarterProfileTemplate find_starter_template_in(const QString& templates_dir, const QString& template_id);

// Copies a template into the user profile library under a free file name (from `base_name` when
// given, else the template's profile id) with cleared times; returns the new file's path.
QString create_user_profile_from_template(const QString& template_id,
                                          const std::optional<QString>& base_name = std::nullopt);
// The same with explicit template and profile folders.
QString create_profile_from_template_in(const QString& templates_dir, const QString& profiles_dir,
                                        const QString& template_id,
                                        const std::optional<QString>& base_name = std::nullopt);

} // namespace norvale

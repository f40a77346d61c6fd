#pragma once

#include <QString>

#include <optional>

namespace norvale {

// True when running from an installed tree rather than the build tree of a checkout.
bool is_packaged_run();

// In a packaged run, the folder holding "resources" (share/norvale under the install prefix).
std::optional<QString> bundle_resource_root();

QString runtime_base_dir();
QString starter_templates_dir();
QString branding_assets_dir();
std::optional<QString> branding_asset_path(const QString& filename);

} // namespace norvale

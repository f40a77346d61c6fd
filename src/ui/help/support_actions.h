#pragma once

#include <QString>

namespace norvale {

class PageContext;

// The support actions of the Help / About dialog. Every failure ends in the window's error dialog.
void open_logs_folder_action(PageContext& context);
void copy_diagnostic_info_action(PageContext& context);
// Creates the bundle in the logs folder and offers to e-mail it, show it or copy its path.
void create_diagnostic_bundle_action(PageContext& context);

// The actions offered once a bundle exists.
void email_support_action(PageContext& context);
void show_diagnostic_bundle_action(PageContext& context, const QString& bundle_path);
void copy_bundle_path_action(PageContext& context, const QString& bundle_path);

} // namespace norvale

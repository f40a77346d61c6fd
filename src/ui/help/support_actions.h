#pragma once

#include <QString>

namespace norvale {

class MainWindow;

// The support actions of the Help / About dialog. Every failure ends in the window's error dialog.
void open_logs_folder_action(MainWindow& window);
void copy_diagnostic_info_action(MainWindow& window);
// Creates the bundle in the logs folder and offers to e-mail it, show it or copy its path.
void create_diagnostic_bundle_action(MainWindow& window);

// The actions offered once a bundle exists.
void email_support_action(MainWindow& window);
void show_diagnostic_bundle_action(MainWindow& window, const QString& bundle_path);
void copy_bundle_path_action(MainWindow& window, const QString& bundle_path);

} // namespace norvale

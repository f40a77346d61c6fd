#pragma once

#include <QString>

#include <optional>

namespace norvale {

// What the window asks of the desktop outside the application: the file manager, the mail handler and
// the clipboard. Tests replace it so that no real program is started.
class DesktopServices {
public:
    DesktopServices() = default;
    virtual ~DesktopServices() = default;
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // Opens the diagnostics logs folder in the file manager; the error text on failure.
    virtual std::optional<QString> open_logs_folder() = 0;
    // Shows the file in the file manager (selected where the platform can); the error text on failure.
    virtual std::optional<QString> reveal_file(const QString& path) = 0;
    // Opens the folder that holds `file_path` (a file or a folder) in the file manager; the error text on
    // failure.
    virtual std::optional<QString> show_in_folder(const QString& file_path) = 0;
    // Hands a "mailto:" link to the default mail handler; the error text on failure.
    virtual std::optional<QString> open_mail_link(const QString& link) = 0;
    // Puts the text on the clipboard; false without a running application or when that fails.
    virtual bool copy_to_clipboard(const QString& text) = 0;
};

// The real desktop: the platform's file manager, QDesktopServices and the application clipboard.
class SystemDesktopServices final : public DesktopServices {
public:
    std::optional<QString> open_logs_folder() override;
    std::optional<QString> reveal_file(const QString& path) override;
    std::optional<QString> show_in_folder(const QString& file_path) override;
    std::optional<QString> open_mail_link(const QString& link) override;
    bool copy_to_clipboard(const QString& text) override;
};

} // namespace norvale

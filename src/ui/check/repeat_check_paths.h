#pragma once

#include "workflows/picker_locations.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace norvale {

class DialogResponder;
class RecentHistoryStore;

// What repeating a recent check needs from the window to replace a folder or profile that has gone.
struct RepeatCheckContext {
    DialogResponder& dialogs;
    QWidget* parent = nullptr;
    const RecentHistoryStore& history;
    PackagePickerFallbacks fallbacks; // the window's folder fields and last check root
    std::function<void(const QString&, std::exception_ptr)> show_error; // the window's error dialog
};

// The stored folder when it still exists; else the replacement the user picks; absent when they give up.
std::optional<QString> resolve_repeat_package_path(const QString& path, const RepeatCheckContext& context);

// The stored profile when it still loads; else a replacement that loads; absent when the user gives up or
// the replacement is not usable (reported through show_error).
std::optional<QString> resolve_repeat_profile_path(const QString& path, const RepeatCheckContext& context);

} // namespace norvale

#pragma once

#include <QString>

#include <optional>

namespace norvale {

// The profile named in the Check page's profile field, as the selector shows it.
struct CheckProfileSelection {
    // The selector's text: the profile's name, the file's base name when it does not load, or the prompt.
    QString name = QStringLiteral("Choose a profile.");
    bool valid = false;
};

// What the Check page keeps besides its completed check: the run in flight, the layout and the profile
// selection. A plain value, so a fresh page state is one assignment.
struct CheckPageState {
    std::optional<quint64> run_id;
    bool compact = false;
    CheckProfileSelection profile;
};

} // namespace norvale

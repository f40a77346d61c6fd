#pragma once

#include <QString>

#include <optional>

namespace norvale {

// The two paths a check needs, trimmed. Immutable value.
struct CheckRequest {
    QString package_path;
    QString profile_path;

    bool operator==(const CheckRequest& other) const = default;
};

// Exactly one of the two is set.
struct CheckRequestValidation {
    std::optional<CheckRequest> request;
    std::optional<QString> message;
};

// Checks the folder and profile fields in a fixed order; the first failing test gives the message.
CheckRequestValidation validate_check_request(const QString& package_path, const QString& profile_path);

} // namespace norvale

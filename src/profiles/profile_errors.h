#pragma once

#include "support/error.h"

namespace norvale {

// Every refusal of a profile: invalid data or a file that cannot be read or written.
class ProfileError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ProfileError"); }
};

// The profile data is invalid or unsupported.
class ProfileValidationError : public ProfileError {
public:
    using ProfileError::ProfileError;
    QString type_name() const override { return QStringLiteral("ProfileValidationError"); }
};

// A profile file cannot be read or written.
class ProfileIOError : public ProfileError {
public:
    using ProfileError::ProfileError;
    QString type_name() const override { return QStringLiteral("ProfileIOError"); }
};

// A refused profile export or import; a family of its own, so that its messages (which may embed a
// profile error's text) are never wrapped twice.
class ProfileSharingError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ProfileSharingError"); }
};

} // namespace norvale

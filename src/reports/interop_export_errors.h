/*
 * Two exception types for interop exports, a base and an I/O subclass. Each returns its own class
 * name from type_name, and catching the base also catches the subclass.
 */
#pragma once

#include "support/error.h"

namespace norvale {

class ManifestInteropExportError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ManifestInteropExportError"); }
};

// The destination was refused or writing it failed.
class ManifestInteropExportIOError : public ManifestInteropExportError {
public:
    using ManifestInteropExportError::ManifestInteropExportError;
    QString type_name() const override { return QStringLiteral("ManifestInteropExportIOError"); }
};

} // namespace norvale

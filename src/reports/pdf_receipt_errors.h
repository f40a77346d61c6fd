#pragma once

#include "support/error.h"

namespace norvale {

class PdfReceiptError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("PdfReceiptError"); }
};

// Receipt data that breaks a rule of the record; nothing is rendered or written.
class PdfReceiptValidationError : public PdfReceiptError {
public:
    using PdfReceiptError::PdfReceiptError;
    QString type_name() const override { return QStringLiteral("PdfReceiptValidationError"); }
};

// Fonts could not be set up, or laying out or drawing the document failed.
class PdfReceiptRenderError : public PdfReceiptError {
public:
    using PdfReceiptError::PdfReceiptError;
    QString type_name() const override { return QStringLiteral("PdfReceiptRenderError"); }
};

// The destination was refused or writing it failed.
class PdfReceiptIOError : public PdfReceiptError {
public:
    using PdfReceiptError::PdfReceiptError;
    QString type_name() const override { return QStringLiteral("PdfReceiptIOError"); }
};

} // namespace norvale

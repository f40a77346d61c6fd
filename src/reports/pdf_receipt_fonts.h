#pragma once

#include "reports/pdf_layout.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norvale {

// The Unicode fallback of the receipt: an embedded CJK font, so names in Chinese, Japanese or
// Korean show as text rather than empty boxes.
inline const QString PDF_RECEIPT_FALLBACK_FONT = QStringLiteral("Noto Sans CJK SC");

// Font files of the receipt: a Helvetica-compatible face in regular and bold and the fallback face
// (its bold file is optional).
struct ReceiptFontFiles {
    QString regular;
    QString bold;
    QString fallback;
    QString fallback_bold;
};

// Families as registered with the application's font database.
struct ReceiptFonts {
    QString family;
    QString fallback_family;
};

// Folders searched for the font files: the application's own "resources/fonts", then the
// platform's font folders.
QStringList receipt_font_folders();

// The receipt's font files found in `folders` (a file missing from every folder stays empty).
ReceiptFontFiles find_receipt_font_files(const QStringList& folders);

// Registers the files by path, so the result does not depend on font-configuration aliases.
// Throws PdfReceiptRenderError: "Unable to initialize PDF Unicode fallback font '{font}': {error}"
// for the fallback, "Unable to render PDF receipt: {error}" for the base faces.
ReceiptFonts load_receipt_fonts(const ReceiptFontFiles& files);

// The fonts of the receipt, found and registered once per process (a failure is retried on the next
// call). Needs a QGuiApplication. Throws PdfReceiptRenderError.
ReceiptFonts receipt_fonts();

// True for the characters that Windows code page 1252 can encode; the rest are set in the fallback.
bool encodable_in_cp1252(char32_t code_point);

// Runs of `text` that the base face does not cover, in the fallback family.
std::vector<pdf::FontRun> fallback_font_runs(const QString& text, const QString& fallback_family);

} // namespace norvale

#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

// The media type content identification gives a file with no bytes at all.
inline const QString EMPTY_CONTENT_MEDIA_TYPE = QStringLiteral("application/x-empty");
// What it gives bytes it recognises no format in.
inline const QString UNIDENTIFIED_MEDIA_TYPE = QStringLiteral("application/octet-stream");

// One extension of the built-in table and the media types its content may show.
struct BuiltinContentType {
    QString extension; // ".pdf", lower case
    QString label;     // "PDF document"
    QStringList media_types;
};

// The common delivery formats: documents, images, audio, video, archives and text. Zip-based
// documents also accept a plain ZIP, since the identification only tells their kind when the
// parts that name it come early in the archive. Text formats accept any "text/*".
const std::vector<BuiltinContentType>& builtin_content_types();

// The built-in entry of a lower-case extension, if any.
const BuiltinContentType* builtin_content_type(const QString& extension);

// A plain-language name of a media type ("PNG image"), when it is one this program knows.
std::optional<QString> media_type_label(const QString& media_type);

// Programs of Windows, Linux and macOS, as content identification names them.
bool is_executable_media_type(const QString& media_type);

// Whether a media type is one of the accepted ones; "type/*" accepts every subtype. Case is
// ignored, as media types are compared.
bool media_type_accepted(const QString& media_type, const QStringList& accepted);

// Whether a text is a media type ("image/png") or a family of them ("image/*") in lower case.
bool is_media_type_pattern(const QString& text);

} // namespace norvale

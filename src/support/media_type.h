#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace norvale {

// How many leading bytes content identification looks at: enough for the signatures of the common
// delivery formats (a zip-based document names its parts within the first few entries, a disc image
// its volume descriptor at 32 KiB), and no more, so a large video costs no more than a small one.
inline constexpr qint64 MEDIA_TYPE_PREFIX_BYTES = qint64{64} * 1024;

// What a file's leading bytes show it to be.
struct MediaTypeResult {
    std::optional<QString> media_type; // "application/pdf"; "application/x-empty" for no bytes at all
    QString error;                     // why there is none, in the library's words
};

// The media type of content that begins with `prefix`, from libmagic's database. Each thread
// keeps its own handle, loaded on first use, since one handle must never be shared by threads.
MediaTypeResult identify_media_type(QByteArrayView prefix);

} // namespace norvale

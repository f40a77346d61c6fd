/*
 * Holds the built-in extension table and the media type helpers the content type rule uses. These
 * give labels for messages, recognise programs, match a type against accepted patterns and check a
 * configured pattern's form. The table and lookup lists are function-local statics built on first
 * use and returned by reference, so pointers from builtin_content_type stay valid for the
 * program's life. Matching lower-cases only the identified type, so accepted patterns must already
 * be lower case. The built-in entries are, and is_media_type_pattern requires it of configured
 * ones.
 */
#include "rules/content_type_table.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Shared prefixes joined with subtype suffixes below, so the table and the labels spell these
// types identically.
const QString OOXML = u"application/vnd.openxmlformats-officedocument."_s;
const QString ODF = u"application/vnd.oasis.opendocument."_s;
const QString ZIP = u"application/zip"_s;
const QString OLE = u"application/x-ole-storage"_s;
// A family pattern; media_type_accepted takes it to accept every text subtype.
const QString ANY_TEXT = u"text/*"_s;

} // namespace

const std::vector<BuiltinContentType>& builtin_content_types() {
    // Each extension appears once and in lower case. Where several types are listed, any one of
    // them is accepted; a .docx identified as a plain ZIP still matches.
    static const std::vector<BuiltinContentType> table = {
        // Documents
        {u".pdf"_s, u"PDF document"_s, {u"application/pdf"_s}},
        {u".docx"_s, u"Word document"_s, {OOXML + u"wordprocessingml.document"_s, ZIP}},
        {u".xlsx"_s, u"Excel workbook"_s, {OOXML + u"spreadsheetml.sheet"_s, ZIP}},
        {u".pptx"_s, u"PowerPoint presentation"_s, {OOXML + u"presentationml.presentation"_s, ZIP}},
        {u".doc"_s, u"Word 97-2003 document"_s, {u"application/msword"_s, OLE}},
        {u".xls"_s, u"Excel 97-2003 workbook"_s, {u"application/vnd.ms-excel"_s, OLE}},
        {u".ppt"_s, u"PowerPoint 97-2003 presentation"_s, {u"application/vnd.ms-powerpoint"_s, OLE}},
        {u".odt"_s, u"OpenDocument text"_s, {ODF + u"text"_s, ZIP}},
        {u".ods"_s, u"OpenDocument spreadsheet"_s, {ODF + u"spreadsheet"_s, ZIP}},
        {u".odp"_s, u"OpenDocument presentation"_s, {ODF + u"presentation"_s, ZIP}},
        {u".epub"_s, u"EPUB book"_s, {u"application/epub+zip"_s, ZIP}},
        {u".rtf"_s, u"RTF document"_s, {u"text/rtf"_s}},
        // Images
        {u".jpg"_s, u"JPEG image"_s, {u"image/jpeg"_s}},
        {u".jpeg"_s, u"JPEG image"_s, {u"image/jpeg"_s}},
        {u".png"_s, u"PNG image"_s, {u"image/png"_s}},
        {u".gif"_s, u"GIF image"_s, {u"image/gif"_s}},
        {u".tif"_s, u"TIFF image"_s, {u"image/tiff"_s}},
        {u".tiff"_s, u"TIFF image"_s, {u"image/tiff"_s}},
        {u".bmp"_s, u"BMP image"_s, {u"image/bmp"_s, u"image/x-ms-bmp"_s}},
        {u".webp"_s, u"WebP image"_s, {u"image/webp"_s}},
        {u".svg"_s, u"SVG image"_s, {u"image/svg+xml"_s, u"text/xml"_s}},
        // Audio
        {u".mp3"_s, u"MP3 audio"_s, {u"audio/mpeg"_s}},
        {u".wav"_s, u"WAV audio"_s, {u"audio/x-wav"_s, u"audio/wav"_s}},
        {u".flac"_s, u"FLAC audio"_s, {u"audio/flac"_s, u"audio/x-flac"_s}},
        {u".aif"_s, u"AIFF audio"_s, {u"audio/x-aiff"_s}},
        {u".aiff"_s, u"AIFF audio"_s, {u"audio/x-aiff"_s}},
        {u".m4a"_s, u"MPEG-4 audio"_s, {u"audio/x-m4a"_s, u"audio/mp4"_s, u"video/mp4"_s}},
        {u".ogg"_s, u"Ogg audio"_s, {u"audio/ogg"_s, u"application/ogg"_s}},
        // Video
        {u".mp4"_s, u"MPEG-4 video"_s, {u"video/mp4"_s, u"video/x-m4v"_s}},
        {u".mov"_s, u"QuickTime video"_s, {u"video/quicktime"_s}},
        {u".mkv"_s, u"Matroska video"_s, {u"video/x-matroska"_s}},
        {u".avi"_s, u"AVI video"_s, {u"video/x-msvideo"_s}},
        {u".webm"_s, u"WebM video"_s, {u"video/webm"_s}},
        // Archives
        {u".zip"_s, u"ZIP archive"_s, {ZIP}},
        {u".gz"_s, u"gzip archive"_s, {u"application/gzip"_s, u"application/x-gzip"_s}},
        {u".tar"_s, u"tar archive"_s, {u"application/x-tar"_s}},
        {u".7z"_s, u"7-Zip archive"_s, {u"application/x-7z-compressed"_s}},
        {u".bz2"_s, u"bzip2 archive"_s, {u"application/x-bzip2"_s}},
        {u".xz"_s, u"xz archive"_s, {u"application/x-xz"_s}},
        // Text: what the identification calls text varies with the words inside (a text that reads
        // like a program is "text/x-c"), so any text is accepted. Only the plain kinds may be empty.
        {u".txt"_s, u"plain text"_s, {ANY_TEXT, EMPTY_CONTENT_MEDIA_TYPE}},
        {u".md"_s, u"Markdown text"_s, {ANY_TEXT, EMPTY_CONTENT_MEDIA_TYPE}},
        {u".csv"_s, u"CSV table"_s, {ANY_TEXT, u"application/csv"_s, EMPTY_CONTENT_MEDIA_TYPE}},
        {u".tsv"_s, u"tab-separated table"_s, {ANY_TEXT, EMPTY_CONTENT_MEDIA_TYPE}},
        {u".json"_s, u"JSON data"_s, {u"application/json"_s, ANY_TEXT}},
        {u".xml"_s, u"XML data"_s, {u"application/xml"_s, ANY_TEXT}},
        {u".html"_s, u"HTML page"_s, {ANY_TEXT}},
        {u".htm"_s, u"HTML page"_s, {ANY_TEXT}},
    };
    return table;
}

// A linear search with exact comparison, so ".PDF" finds nothing and callers pass the folded
// extension. Returns a pointer into the static table, or null.
const BuiltinContentType* builtin_content_type(const QString& extension) {
    const auto& table = builtin_content_types();
    const auto it = std::find_if(table.begin(), table.end(), [&](const BuiltinContentType& entry) {
        return entry.extension == extension;
    });
    return it == table.end() ? nullptr : &*it;
}

std::optional<QString> media_type_label(const QString& media_type) {
    // Keys here are lower case, so lowering the input alone makes lookup case-insensitive. Types
    // the table accepts but this list lacks, such as "audio/x-flac" or "image/x-ms-bmp", have no
    // label and are shown bare.
    static const std::vector<std::pair<QString, QString>> labels = {
        {EMPTY_CONTENT_MEDIA_TYPE, u"no content at all"_s},
        {UNIDENTIFIED_MEDIA_TYPE, u"binary data of no known format"_s},
        {u"application/pdf"_s, u"a PDF document"_s},
        {OOXML + u"wordprocessingml.document"_s, u"a Word document"_s},
        {OOXML + u"spreadsheetml.sheet"_s, u"an Excel workbook"_s},
        {OOXML + u"presentationml.presentation"_s, u"a PowerPoint presentation"_s},
        {u"application/msword"_s, u"a Word 97-2003 document"_s},
        {u"application/vnd.ms-excel"_s, u"an Excel 97-2003 workbook"_s},
        {u"application/vnd.ms-powerpoint"_s, u"a PowerPoint 97-2003 presentation"_s},
        {ODF + u"text"_s, u"an OpenDocument text"_s},
        {ODF + u"spreadsheet"_s, u"an OpenDocument spreadsheet"_s},
        {ODF + u"presentation"_s, u"an OpenDocument presentation"_s},
        {u"application/epub+zip"_s, u"an EPUB book"_s},
        {u"text/rtf"_s, u"an RTF document"_s},
        {u"image/jpeg"_s, u"a JPEG image"_s},
        {u"image/png"_s, u"a PNG image"_s},
        {u"image/gif"_s, u"a GIF image"_s},
        {u"image/tiff"_s, u"a TIFF image"_s},
        {u"image/bmp"_s, u"a BMP image"_s},
        {u"image/webp"_s, u"a WebP image"_s},
        {u"image/svg+xml"_s, u"an SVG image"_s},
        {u"audio/mpeg"_s, u"MP3 audio"_s},
        {u"audio/x-wav"_s, u"WAV audio"_s},
        {u"audio/flac"_s, u"FLAC audio"_s},
        {u"video/mp4"_s, u"MPEG-4 video"_s},
        {u"video/quicktime"_s, u"QuickTime video"_s},
        {u"video/x-matroska"_s, u"Matroska video"_s},
        {u"video/x-msvideo"_s, u"AVI video"_s},
        {u"video/webm"_s, u"WebM video"_s},
        {ZIP, u"a ZIP archive"_s},
        {u"application/gzip"_s, u"a gzip archive"_s},
        {u"application/x-tar"_s, u"a tar archive"_s},
        {u"application/x-7z-compressed"_s, u"a 7-Zip archive"_s},
        {u"text/plain"_s, u"plain text"_s},
        {u"text/html"_s, u"an HTML page"_s},
        {u"text/xml"_s, u"XML data"_s},
        {u"application/json"_s, u"JSON data"_s},
        {u"text/csv"_s, u"a CSV table"_s},
        {u"application/x-dosexec"_s, u"a Windows program"_s},
        {u"application/vnd.microsoft.portable-executable"_s, u"a Windows program"_s},
        {u"application/x-executable"_s, u"a Linux program"_s},
        {u"application/x-pie-executable"_s, u"a Linux program"_s},
        {u"application/x-sharedlib"_s, u"a Linux program or library"_s},
        {u"application/x-mach-binary"_s, u"a macOS program"_s},
    };
    // Searched in order; the first pair whose type equals the lowered input gives the label.
    const QString key = media_type.toLower();
    for (const auto& [type, label] : labels) {
        if (type == key) {
            return label;
        }
    }
    return std::nullopt;
}

bool is_executable_media_type(const QString& media_type) {
    // Only lower-case names, matched exactly after lowering the input. The list includes
    // "application/x-msdownload" and "application/x-elf", which have no label.
    static const QStringList programs = {
        u"application/x-dosexec"_s,        u"application/vnd.microsoft.portable-executable"_s,
        u"application/x-msdownload"_s,     u"application/x-executable"_s,
        u"application/x-pie-executable"_s, u"application/x-sharedlib"_s,
        u"application/x-mach-binary"_s,    u"application/x-elf"_s,
    };
    return programs.contains(media_type.toLower());
}

bool media_type_accepted(const QString& media_type, const QStringList& accepted) {
    const QString type = media_type.toLower();
    // slash is -1 for a type without '/', which then matches only an identical pattern.
    const qsizetype slash = type.indexOf(u'/');
    for (const QString& pattern : accepted) {
        if (pattern == type) {
            return true;
        }
        if (slash > 0 && pattern.endsWith(u"/*"_s) && pattern.size() == slash + 2 &&
            QStringView(pattern).left(slash) == QStringView(type).left(slash)) {
            return true;
        }
    }
    return false;
}

bool is_media_type_pattern(const QString& text) {
    // RFC 6838 names in lower case; the subtype may be "*" for a whole family.
    static const QRegularExpression pattern(
        uR"(^[a-z0-9][a-z0-9!#$&^_.+-]{0,126}/(\*|[a-z0-9][a-z0-9!#$&^_.+-]{0,126})$)"_s);
    return pattern.match(text).hasMatch();
}

} // namespace norvale

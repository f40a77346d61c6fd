/*
 * Finds the font files the receipt needs, registers them with Qt's font database once per process,
 * and marks the stretches of text that the main face cannot show. receipt_font_folders lists the
 * font folders that exist, and find_receipt_font_files picks a regular, bold, fallback and
 * fallback-bold file from them. load_receipt_fonts registers those files and returns the family
 * names. receipt_fonts runs that chain under a mutex and caches the result. fallback_font_runs
 * uses encodable_in_cp1252 to decide which characters go to the fallback family.
 */
#include "reports/pdf_receipt_fonts.h"

#include "diagnostics/resources.h"
#include "reports/pdf_receipt_errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Candidate file names, best first.
const QStringList REGULAR_NAMES = {
    u"NimbusSans-Regular.otf"_s,
    u"NimbusSans-Regular.ttf"_s,
    u"NimbusSans-Regular.t1"_s,
#ifdef Q_OS_WIN
    u"arial.ttf"_s,
#endif
};
const QStringList BOLD_NAMES = {
    u"NimbusSans-Bold.otf"_s,
    u"NimbusSans-Bold.ttf"_s,
    u"NimbusSans-Bold.t1"_s,
#ifdef Q_OS_WIN
    u"arialbd.ttf"_s,
#endif
};
const QStringList FALLBACK_NAMES = {
    u"NotoSansCJK-Regular.ttc"_s,
    u"NotoSansCJKsc-Regular.otf"_s,
    u"NotoSansSC-Regular.otf"_s,
#ifdef Q_OS_WIN
    u"msyh.ttc"_s,
    u"simsun.ttc"_s,
#endif
};
const QStringList FALLBACK_BOLD_NAMES = {
    u"NotoSansCJK-Bold.ttc"_s,
    u"NotoSansCJKsc-Bold.otf"_s,
    u"NotoSansSC-Bold.otf"_s,
#ifdef Q_OS_WIN
    u"msyhbd.ttc"_s,
#endif
};

// Where distributions put these families below a font folder; looked at before a full search.
const QStringList KNOWN_SUBFOLDERS = {
    QString(),          u"opentype/urw-base35"_s, u"urw-base35"_s, u"type1/urw-base35"_s,
    u"opentype/noto"_s, u"google-noto-cjk"_s,     u"noto-cjk"_s,   u"truetype"_s,
};

// Name order outranks folder order: a better-ranked name in a later folder beats a lesser name in
// the first folder. The empty subfolder entry tests the folder itself before its known subfolders.
std::optional<QString> find_known(const QStringList& folders, const QStringList& names) {
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            for (const QString& sub : KNOWN_SUBFOLDERS) {
                const QString candidate = QDir(folder).filePath(sub.isEmpty() ? name : sub + u'/' + name);
                if (QFileInfo(candidate).isFile()) {
                    return candidate;
                }
            }
        }
    }
    return std::nullopt;
}

// Returns an empty family and sets `error` on any failure, so callers test for emptiness rather
// than catching. A file holding several families, such as a collection, yields `preferred` when
// present and otherwise its first family.
QString registered_family(const QString& path, const QString& preferred, QString& error) {
    if (path.isEmpty()) {
        error = u"no font file was found"_s;
        return {};
    }
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        error = u"the font file '%1' could not be loaded"_s.arg(QDir::toNativeSeparators(path));
        return {};
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        error = u"the font file '%1' holds no font family"_s.arg(QDir::toNativeSeparators(path));
        return {};
    }
    return families.contains(preferred) ? preferred : families.first();
}

} // namespace

// Among files of the same name, the bundled resources/fonts folder is searched first, so its copy
// wins.
QStringList receipt_font_folders() {
    QStringList folders{QDir(runtime_base_dir()).filePath(u"resources/fonts"_s)};
#ifdef Q_OS_WIN
    folders << QDir(qEnvironmentVariable("WINDIR", u"C:\\Windows"_s)).filePath(u"Fonts"_s);
    folders << QDir(qEnvironmentVariable("LOCALAPPDATA")).filePath(u"Microsoft/Windows/Fonts"_s);
#else
    folders << QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir(data).filePath(u"fonts"_s);
    }
    folders << u"/usr/share/fonts"_s << u"/usr/local/share/fonts"_s;
#endif
    folders.removeDuplicates();
    // Dropping missing folders keeps both searches from visiting paths that cannot hold files.
    // removeDuplicates keeps the first occurrence, so the search order is preserved.
    folders.removeIf([](const QString& folder) { return !QFileInfo(folder).isDir(); });
    return folders;
}

// The four entries of `wanted` are in the same order as the fields built at the return.
ReceiptFontFiles find_receipt_font_files(const QStringList& folders) {
    const std::vector<const QStringList*> wanted = {&REGULAR_NAMES, &BOLD_NAMES, &FALLBACK_NAMES,
                                                    &FALLBACK_BOLD_NAMES};
    std::vector<QString> found(wanted.size());
    bool missing = false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        found[i] = find_known(folders, *wanted[i]).value_or(QString());
        missing = missing || found[i].isEmpty();
    }
    // The walk only fills slots that the quick search left empty. A slot already found keeps its
    // quick-search result.
    if (missing) {
        // Slow path for unusual layouts: one walk over every folder, best-ranked name wins.
        std::vector<qsizetype> rank(wanted.size(), std::numeric_limits<qsizetype>::max());
        for (const QString& folder : folders) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString name = it.fileName();
                for (std::size_t i = 0; i < wanted.size(); ++i) {
                    // Matching is on the exact, case-sensitive file name.
                    const qsizetype position = wanted[i]->indexOf(name);
                    if (found[i].isEmpty() && position >= 0 && position < rank[i]) {
                        rank[i] = position;
                        found[i] = path;
                    }
                }
            }
        }
    }
    return ReceiptFontFiles{found[0], found[1], found[2], found[3]};
}

ReceiptFonts load_receipt_fonts(const ReceiptFontFiles& files) {
    // Registering application fonts needs a QGuiApplication, and the cast yields null for a plain
    // QCoreApplication or when no application exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        throw PdfReceiptRenderError(
            u"Unable to render PDF receipt: fonts need a running graphical application."_s);
    }
    QString error;
    const QString family = registered_family(files.regular, u"Nimbus Sans"_s, error);
    if (family.isEmpty()) {
        throw PdfReceiptRenderError(u"Unable to render PDF receipt: Helvetica-compatible font (%1): %2"_s.arg(
            REGULAR_NAMES.first(), error));
    }
    // The bold file asks for the regular family name, so both faces share one family whenever the
    // bold file provides it.
    const QString bold_family = registered_family(files.bold, family, error);
    if (bold_family.isEmpty()) {
        throw PdfReceiptRenderError(
            u"Unable to render PDF receipt: Helvetica-compatible bold font (%1): %2"_s.arg(BOLD_NAMES.first(),
                                                                                           error));
    }
    const QString fallback_family = registered_family(files.fallback, PDF_RECEIPT_FALLBACK_FONT, error);
    if (fallback_family.isEmpty()) {
        throw PdfReceiptRenderError(u"Unable to initialize PDF Unicode fallback font '%1': %2"_s.arg(
            PDF_RECEIPT_FALLBACK_FONT, error));
    }
    // The bold face only makes bold text look bold; without it the regular face serves.
    if (!files.fallback_bold.isEmpty()) {
        // The result is ignored, since a missing fallback bold face is tolerated.
        QFontDatabase::addApplicationFont(files.fallback_bold);
    }
    return ReceiptFonts{family, fallback_family};
}

// The mutex makes the first load happen once even when several worker threads render at the same
// time. If the load throws, `loaded` stays empty and the next call searches again.
ReceiptFonts receipt_fonts() {
    static std::mutex mutex;
    static std::optional<ReceiptFonts> loaded;
    const std::lock_guard lock(mutex);
    if (!loaded) {
        loaded = load_receipt_fonts(find_receipt_font_files(receipt_font_folders()));
    }
    return *loaded;
}

bool encodable_in_cp1252(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
        return true;
    }
    // These are the code points cp1252 assigns to its 0x80–0x9F bytes. Code points numerically in
    // 0x80–0x9F pass neither test, so they return false.
    static constexpr char32_t upper_half[] = {
        0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178,
    };
    return std::find(std::begin(upper_half), std::end(upper_half), code_point) != std::end(upper_half);
}

// Returns runs in UTF-16 indices, with adjacent unencodable characters merged. For "a€中𝄞b": € is
// in the table and stays, 中 at index 2 opens run {2,1}, 𝄞 is a surrogate pair of width 2 that
// extends it to {2,3}, and b is encodable. The result is one run.
std::vector<pdf::FontRun> fallback_font_runs(const QString& text, const QString& fallback_family) {
    std::vector<pdf::FontRun> runs;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        char32_t code_point = text.at(i).unicode();
        qsizetype width = 1;
        // A lone surrogate is treated as its own code unit value, which is never encodable, so it
        // becomes a fallback run of width 1.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code_point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        i += width;
        if (encodable_in_cp1252(code_point)) {
            continue;
        }
        // Runs merge only when the new character starts exactly where the last run ends.
        if (!runs.empty() && runs.back().start + runs.back().length == start) {
            runs.back().length += width;
        } else {
            runs.push_back(pdf::FontRun{start, width, fallback_family, std::nullopt});
        }
    }
    return runs;
}

} // namespace norvale

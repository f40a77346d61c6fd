#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QtTest>

// Reads produced PDFs back with poppler-utils (installed by scripts/setup), the way a person's PDF
// viewer would see them.
namespace norvale::test {

inline QString run_poppler(const QString& tool, QStringList arguments, const QByteArray& pdf) {
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        qFatal("cannot write a temporary PDF");
    }
    arguments.append(file.fileName());
    if (tool == QStringLiteral("pdftotext")) {
        arguments.append(QStringLiteral("-"));
    }
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the pages first..last (all when 0) in its physical layout (the reading-order mode
// would join a line that ends in "-" to the next as if it were hyphenated), compatibility characters
// folded (NFKC), so CJK text reads back the same whichever equivalent code point the font's reverse
// map names.
inline QString pdf_text(const QByteArray& pdf, int first = 0, int last = 0) {
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (first > 0) {
        arguments << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l")
                  << QString::number(last > 0 ? last : first);
    }
    return run_poppler(QStringLiteral("pdftotext"), arguments, pdf).normalized(QString::NormalizationForm_KC);
}

// The text with every run of white space (line ends included) made one blank.
inline QString pdf_flat_text(const QByteArray& pdf, int first = 0, int last = 0) {
    return pdf_text(pdf, first, last).simplified();
}

// "Key: value" lines of pdfinfo as a map.
inline QMap<QString, QString> pdf_info(const QByteArray& pdf) {
    QMap<QString, QString> info;
    const QString output =
        run_poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf);
    for (const QString& line : output.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0) {
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
    }
    return info;
}

struct PdfFont {
    QString name; // subset prefix removed
    bool embedded = false;
};

inline std::vector<PdfFont> pdf_fonts(const QByteArray& pdf) {
    std::vector<PdfFont> fonts;
    const QStringList lines =
        run_poppler(QStringLiteral("pdffonts"), {}, pdf).split(u'\n', Qt::SkipEmptyParts);
    // Two header lines; then name, type words, encoding, emb, sub, uni, object, generation.
    for (const QString& line : lines.mid(2)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 7) {
            continue;
        }
        QString name = words.first();
        if (name.size() > 7 && name.at(6) == u'+') {
            name = name.mid(7);
        }
        fonts.push_back(PdfFont{name, words.at(words.size() - 5) == QStringLiteral("yes")});
    }
    return fonts;
}

inline int pdf_page_count(const QByteArray& pdf) {
    return pdf_info(pdf).value(QStringLiteral("Pages")).toInt();
}

} // namespace norvale::test

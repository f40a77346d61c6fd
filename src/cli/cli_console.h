#pragma once

#include "support/error.h"

#include <QJsonObject>
#include <QString>

namespace norvale::cli {

// Exit statuses every command shares.
inline constexpr int EXIT_GOOD = 0;     // PASS, PASS WITH WARNINGS, exact match, no differences
inline constexpr int EXIT_NOT_GOOD = 1; // FAIL, mismatch, differences
inline constexpr int EXIT_NOT_DONE = 2; // usage error, or the work could not be done

inline const QString TOOL_NAME = QStringLiteral("norvale-cli");

// A command line that cannot be run as given; answered with the command's help hint.
class UsageError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("UsageError"); }
};

// Work that ended because of an interrupt; the message names what was cancelled.
class InterruptedError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("InterruptedError"); }
};

// Text as UTF-8, flushed at once so that output interleaves correctly with the progress line.
void write_out(const QString& text);
void write_err(const QString& text);

// The document on standard output, indented, with a final line feed.
void write_json(const QJsonObject& document);

} // namespace norvale::cli

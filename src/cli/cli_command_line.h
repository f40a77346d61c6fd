#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale::cli {

// The whole tool's help text.
QString tool_help();

// One command's help text ("check", "record", "verify", "compare", "profile", "profile validate",
// "profile show", "templates").
QString command_help(const QString& command);

// The arguments of one command, parsed strictly: an unknown option, a missing option value, a
// blank file name or a wrong number of positional arguments is a UsageError. `--help` is always
// accepted; when it is given nothing else is checked.
class CommandLine {
public:
    CommandLine(const QStringList& arguments, const QList<QCommandLineOption>& options,
                qsizetype positional_count);

    bool help_requested() const { return m_help; }
    const QStringList& positional() const { return m_positional; }
    bool is_set(const QString& name) const { return m_parser.isSet(name); }
    // The option's value when it was given; blank values are refused while parsing.
    std::optional<QString> value(const QString& name) const;

private:
    QCommandLineParser m_parser;
    QStringList m_positional;
    bool m_help = false;
};

// Options several commands share.
QCommandLineOption file_option(const QString& name, const QString& description);
QCommandLineOption flag_option(const QString& name, const QString& description);

} // namespace norvale::cli

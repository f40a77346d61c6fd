/*
 * Entry point of the command-line tool. main builds the Qt application object (a GUI one on the
 * offscreen platform only when a check asks for a PDF), filters Qt's messages, installs the
 * interrupt handlers and, outside Windows, refuses arguments that are not UTF-8 before handing the
 * rest to run. run answers help and version itself and maps the first word, or "profile" plus a
 * second word, to a command through find_command. Whatever a command throws is turned by
 * report_error into one message on standard error, plus a JSON document when "--json" appears
 * anywhere among the arguments.
 */
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"
#include "cli/cli_console.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_outputs.h"

#include "diagnostics/version.h"
#include "support/utf8.h"
#include "workflows/audit_worker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace norvale::cli {
namespace {

// Only the PDF receipt draws text, which needs a GUI application object; it runs offscreen so
// that no display is ever needed.
bool wants_pdf(int argc, char** argv) {
    // Reads the raw argv because the application type has to be chosen before any Qt application
    // object exists. Only a first word of exactly "check" counts, and then any later "--pdf" or
    // "--pdf=…" argument; the 6-byte prefix compare matches "--pdf=" followed by anything.
    if (argc < 2 || std::strcmp(argv[1], "check") != 0) {
        return false;
    }
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0) {
            return true;
        }
    }
    return false;
}

// Qt's own notes (a missing runtime folder of the offscreen platform, font look-ups) are noise on a
// command line whose standard error carries the tool's messages; only serious ones get through.
void filter_qt_messages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped entirely; critical and fatal ones are written
    // with the tool name as prefix.
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        write_err(TOOL_NAME + u": "_s + message + u"\n"_s);
    }
}

// name is the text used in error prefixes, so it is "profile validate" for a subcommand; arguments
// are what follows the command word or words.
struct Command {
    QString name;
    std::function<int(const QStringList&)> run;
    QStringList arguments;
};

// Always returns EXIT_NOT_DONE, so callers can return its result directly. With usage set, a "Try
// '… --help'." hint follows the message; cancelled only changes the JSON outcome from ERROR to
// CANCELLED.
int report_error(const QString& command, const QString& message, bool usage, bool cancelled, bool json,
                 const QJsonArray& outputs = {}) {
    // With an empty command (unknown command, or a bad argument found before any command was
    // chosen) the prefix is just the tool name and a colon.
    const QString prefix = TOOL_NAME + (command.isEmpty() ? QString() : u" "_s + command) + u": "_s;
    QString text = prefix + message + u"\n"_s;
    if (usage) {
        text +=
            u"Try '"_s + TOOL_NAME + (command.isEmpty() ? QString() : u" "_s + command) + u" --help'.\n"_s;
    }
    write_err(text);
    // The JSON document is written in addition to the text on standard error, never instead of it.
    if (json) {
        QJsonObject document{{u"command"_s, command},
                             {u"outcome"_s, cancelled ? u"CANCELLED"_s : u"ERROR"_s},
                             {u"exit_code"_s, EXIT_NOT_DONE},
                             {u"error"_s, message}};
        // Only a run that failed while moving its outputs into place has written any.
        if (!outputs.isEmpty()) {
            document.insert(u"outputs"_s, outputs);
        }
        write_json(document);
    }
    return EXIT_NOT_DONE;
}

// Requires a non-empty list, since constFirst on an empty one is undefined; run checks this first.
std::optional<Command> find_command(const QStringList& arguments) {
    const QString& word = arguments.constFirst();
    const QStringList rest = arguments.mid(1);
    if (word == u"check"_s) {
        return Command{word, run_check, rest};
    }
    if (word == u"record"_s) {
        return Command{word, run_record, rest};
    }
    if (word == u"verify"_s) {
        return Command{word, run_verify, rest};
    }
    if (word == u"compare"_s) {
        return Command{word, run_compare, rest};
    }
    if (word == u"templates"_s) {
        return Command{word, run_templates, rest};
    }
    // "profile" alone or with an unknown second word gives no command; run then writes a
    // profile-specific message.
    if (word == u"profile"_s && !rest.isEmpty()) {
        if (rest.constFirst() == u"validate"_s) {
            return Command{u"profile validate"_s, run_profile_validate, rest.mid(1)};
        }
        if (rest.constFirst() == u"show"_s) {
            return Command{u"profile show"_s, run_profile_show, rest.mid(1)};
        }
    }
    return std::nullopt;
}

#ifndef Q_OS_WIN
// An argument's bytes as text, with every byte that is not part of UTF-8 shown as \xNN.
QString shown_bytes(const QByteArray& bytes) {
    QString shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte below 0x80 stays as its character, and every byte from 0x80 up is escaped,
        // even one that belongs to a valid UTF-8 sequence: a byte 0xE9 becomes "\xe9", two
        // lowercase hex digits, zero-padded.
        shown += byte < 0x80 ? QString(QLatin1Char(static_cast<char>(byte)))
                             : u"\\x%1"_s.arg(byte, 2, 16, QChar(u'0'));
    }
    return shown;
}

// Arguments arrive as bytes; one that is not UTF-8 would become another name once decoded, and a
// different folder could be read or an output written under another name. Refused instead.
std::optional<QString> undecodable_argument(int argc, char** argv) {
    // Counts from argv[1], so the first argument after the program name is reported as "Argument
    // 1"; only the first invalid argument is reported.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (!is_valid_utf8_strict(bytes)) {
            return u"Argument %1 ('%2') is not valid UTF-8 text, so it cannot name a file or folder exactly. "
                   u"Rename it, or give a path to it that is valid UTF-8."_s.arg(i)
                       .arg(shown_bytes(bytes));
        }
    }
    return std::nullopt;
}
#endif

int run(const QStringList& arguments) {
    // No arguments at all is a failure: help goes to standard error with EXIT_NOT_DONE, whereas
    // asking for help writes it to standard output with EXIT_GOOD.
    if (arguments.isEmpty()) {
        write_err(tool_help());
        return EXIT_NOT_DONE;
    }
    const QString& first = arguments.constFirst();
    if (first == u"--help"_s || first == u"-h"_s || first == u"help"_s) {
        write_out(tool_help());
        return EXIT_GOOD;
    }
    if (first == u"--version"_s) {
        write_out(TOOL_NAME + u" ("_s + application_name() + u") "_s + application_version() + u"\n"_s);
        return EXIT_GOOD;
    }
    // Only the exact word "--json" counts, found anywhere, so even an unknown command or a usage
    // error is answered in JSON; "--json=…" does not match.
    const bool json = arguments.contains(u"--json"_s);
    const std::optional<Command> command = find_command(arguments);
    if (!command) {
        if (first == u"profile"_s) {
            // Help for the profile group is recognised only directly after "profile".
            const bool help =
                arguments.size() > 1 && (arguments.at(1) == u"--help"_s || arguments.at(1) == u"-h"_s);
            if (help) {
                write_out(command_help(u"profile"_s));
                return EXIT_GOOD;
            }
            const QString message =
                arguments.size() > 1
                    ? u"Unknown profile command '%1'; use 'validate' or 'show'."_s.arg(arguments.at(1))
                    : u"Missing profile command: 'validate' or 'show'."_s;
            return report_error(u"profile"_s, message, true, false, json);
        }
        return report_error({}, u"Unknown command '%1'."_s.arg(first), true, false, json);
    }
    // Handlers are tried in order, so the specific kinds must stay above Error and std::exception.
    // Usage errors add the help hint, interruptions are reported as CANCELLED, and a partly
    // written run lists the outputs it already wrote.
    try {
        return command->run(command->arguments);
    } catch (const UsageError& error) {
        return report_error(command->name, error.message(), true, false, json);
    } catch (const InterruptedError& error) {
        return report_error(command->name, error.message(), false, true, json);
    } catch (const PartlyWrittenError& error) {
        return report_error(command->name, error.message(), false, false, json, error.written().to_json());
    } catch (const Error& error) {
        return report_error(command->name, error.message(), false, false, json);
    } catch (const std::exception& error) {
        // The text of what() is decoded as local 8-bit text.
        return report_error(command->name, u"Unexpected error: "_s + QString::fromLocal8Bit(error.what()),
                            false, false, json);
    }
}

} // namespace
} // namespace norvale::cli

int main(int argc, char** argv) {
    using namespace norvale;
    // Installed first so that messages raised while the application object is built are filtered
    // too.
    qInstallMessageHandler(cli::filter_qt_messages);
    std::unique_ptr<QCoreApplication> app;
    if (cli::wants_pdf(argc, argv)) {
        // The platform variable has to be set before QGuiApplication is constructed, because the
        // platform plugin is chosen then.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(cli::TOOL_NAME);
    QCoreApplication::setApplicationVersion(application_version());
    cli::install_interrupt_handlers();
    register_workflow_metatypes();
    // Drops the program name, so arguments[0] is the command word.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
#ifndef Q_OS_WIN
    // Checks the raw argv, because decoding into QString would already have replaced the bytes
    // that do not decode; the first argument is used as the command name in the error prefix.
    if (const auto problem = cli::undecodable_argument(argc, argv)) {
        const QString command = arguments.isEmpty() ? QString() : arguments.constFirst();
        return cli::report_error(command, *problem, false, false, arguments.contains(u"--json"_s));
    }
#endif
    return cli::run(arguments);
}

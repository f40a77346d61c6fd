/*
 * Holds the tool's help texts and a strict parser for one command's arguments. tool_help gives the
 * whole tool's usage, and command_help picks one command's text by exact name. A command builds a
 * CommandLine from the arguments after its name, its own options (often made with file_option and
 * flag_option) and the number of positional arguments it needs. The constructor parses at once and
 * throws UsageError for anything it refuses, so a constructed object is already checked unless
 * help was asked for. Callers then read help_requested first, and only after that positional,
 * is_set and value.
 */
#include "cli/cli_command_line.h"

#include "cli/cli_console.h"

using namespace Qt::StringLiterals;

namespace norvale::cli {

// The text is a raw string literal, so its line breaks and spacing print exactly as laid out. The
// closing delimiter sits after a final line feed, so the text ends with one.
QString tool_help() {
    return uR"(Usage: norvale-cli COMMAND [ARGUMENTS] [OPTIONS]

Checks folders of files against profiles, saves and verifies SHA-256 records and compares
versions, with the same checks and reports as the Norvale window.

Commands:
  check FOLDER (--profile FILE | --template ID)   check a folder against a profile
  record FOLDER --output FILE                     save a SHA-256 record of a folder
  verify FOLDER (--record FILE | --checksums FILE)
                                                  verify a folder against a saved record or a
                                                  checksum list (sha256sum, md5sum, ...)
  compare A B                                     compare two saved records or two folders
  profile validate FILE                           validate a profile file
  profile show FILE                               show the checklist of a profile
  templates                                       list the starter templates

Exit status:
  0  the outcome is good: PASS, PASS WITH WARNINGS, exact match, no differences
  1  the outcome is not good: FAIL, mismatch, differences
  2  a usage error, or the work could not be done (unreadable input, refused output,
     cancelled)

Options:
  -h, --help     show this help, or a command's help after the command
  --version      show the application version

Run 'norvale-cli COMMAND --help' for the options of one command.
)"_s;
}

// Names are compared as exact, case-sensitive strings. Two-word commands such as "profile
// validate" are matched as one string with a single space. Any name not listed, including an empty
// one, falls through to the whole tool's help.
QString command_help(const QString& command) {
    if (command == u"check"_s) {
        return uR"(Usage: norvale-cli check FOLDER (--profile FILE | --template ID) [OPTIONS]

Checks FOLDER against a profile file or a starter template and prints the outcome, the
findings and the coverage. Exit status 0 for PASS and PASS WITH WARNINGS, 1 for FAIL.

Options:
  --profile FILE     the profile to check against
  --template ID      a starter template to check against (see 'norvale-cli templates')
  --csv FILE         save the issues CSV report
  --html FILE        save the check HTML report
  --pdf FILE         save the PDF Package Readiness Receipt
  --record FILE      save a SHA-256 record of the checked files
  --overwrite        replace output files that already exist
  --strict           exit 1 for PASS WITH WARNINGS too
  --json             print one JSON document instead of the summary
  -h, --help         show this help
)"_s;
    }
    if (command == u"record"_s) {
        return uR"(Usage: norvale-cli record FOLDER --output FILE [OPTIONS]

Hashes every file of FOLDER into a saved record (SHA-256). Output files are never written
inside FOLDER.

Options:
  --output FILE          where to save the record
  --name NAME            package name in the record (default: the folder's name)
  --inventory-csv FILE   also save the record inventory CSV (a name a spreadsheet would
                         read as a formula starts with an apostrophe there; the record
                         and the SHA-256 list keep every name exactly)
  --sha256-list FILE     also save a SHA-256 checksum list (sha256sum format)
  --overwrite            replace output files that already exist
  --json                 print one JSON document instead of the summary
  -h, --help             show this help
)"_s;
    }
    if (command == u"verify"_s) {
        return uR"(Usage: norvale-cli verify FOLDER (--record FILE | --checksums FILE) [OPTIONS]

Verifies FOLDER against a saved record or a checksum list: exact match, or the missing,
unexpected and modified files. Exit status 0 for an exact match, 1 for a mismatch.

A checksum list is what sha256sum, sha512sum, sha1sum or md5sum write, plain or with
--tag, with paths relative to FOLDER. Every file in FOLDER that the list does not name is
unexpected (the list's own file excepted). A list whose paths leave FOLDER, that names a
path twice with different digests or mixes algorithms is refused, naming the line. MD5
and SHA-1 detect accidental change but not deliberate tampering.

Options:
  --record FILE      the saved record to verify against
  --checksums FILE   the checksum list to verify against
  --algorithm NAME   the list's algorithm: md5, sha1, sha256 or sha512 (needed only
                     when the list's name and its digests disagree)
  --csv FILE         save the verification CSV report
  --html FILE        save the verification HTML report
  --text FILE        save the plain-text verification report
  --overwrite        replace output files that already exist
  --json             print one JSON document instead of the summary
  -h, --help         show this help
)"_s;
    }
    if (command == u"compare"_s) {
        return uR"(Usage: norvale-cli compare A B [OPTIONS]

Compares A (the earlier version) with B (the newer one): two saved records, or two folders
that are hashed afresh. Exit status 0 when nothing changed, 1 when something did.

Options:
  --csv FILE         save the comparison CSV report
  --html FILE        save the comparison HTML report
  --overwrite        replace output files that already exist
  --json             print one JSON document instead of the summary
  -h, --help         show this help
)"_s;
    }
    if (command == u"profile"_s) {
        return uR"(Usage: norvale-cli profile (validate | show) FILE

  validate FILE   check that FILE is a valid profile (exit 0), or say why not (exit 1)
  show FILE       print the profile's name, identifier and checklist
)"_s;
    }
    // Kept apart from "profile", whose text only names the two subcommands; each subcommand has
    // its own options text here.
    if (command == u"profile validate"_s) {
        return uR"(Usage: norvale-cli profile validate FILE [--json]

Reads FILE as a profile with every check the application makes. Exit status 0 when it is
valid, 1 when it is not, 2 when it cannot be read.

Options:
  --json             print one JSON document instead of the summary
  -h, --help         show this help
)"_s;
    }
    if (command == u"profile show"_s) {
        return uR"(Usage: norvale-cli profile show FILE [--json]

Prints the profile's name, identifier, description and the checklist of its enabled checks.

Options:
  --json             print one JSON document instead of the summary
  -h, --help         show this help
)"_s;
    }
    if (command == u"templates"_s) {
        return uR"(Usage: norvale-cli templates [--json]

Lists the starter templates that 'norvale-cli check --template ID' accepts.

Options:
  --json             print one JSON document instead of the list
  -h, --help         show this help
)"_s;
    }
    return tool_help();
}

// positional_count is the exact number of positional arguments required; fewer or more is refused.
// options are the command's own options, added after the shared help option.
CommandLine::CommandLine(const QStringList& arguments, const QList<QCommandLineOption>& options,
                         qsizetype positional_count) {
    // With ParseAsLongOptions, a single dash followed by a word, such as -output, is read as the
    // long option --output rather than as a cluster of one-letter options.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Lets options follow the folder or file, as in 'check FOLDER --json'. Without this mode,
    // everything after the first positional argument would be taken as positional.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // -h and --help are registered here for every command, so no caller lists them in its options.
    m_parser.addOption(QCommandLineOption({u"h"_s, u"help"_s}, u"Show this help."_s));
    m_parser.addOptions(options);
    // The parser expects the program name first.
    if (!m_parser.parse(QStringList{TOOL_NAME} + arguments)) {
        // parse, unlike process, returns false rather than printing and exiting. That way an
        // unknown option or a missing option value becomes a UsageError the caller can report.
        throw UsageError(m_parser.errorText());
    }
    // Help ends the checks: 'record --help' with no folder is accepted, and m_positional stays
    // empty. A caller must therefore test help_requested before reading positional.
    m_help = m_parser.isSet(u"help"_s);
    if (m_help) {
        return;
    }
    m_positional = m_parser.positionalArguments();
    // With too many arguments, the first surplus one is named. For a count of 1 and the arguments
    // 'A B', position 1 holds 'B', so the message reads Unexpected argument 'B'.
    if (m_positional.size() > positional_count) {
        throw UsageError(u"Unexpected argument '%1'."_s.arg(m_positional.at(positional_count)));
    }
    // The message only tells a count of one from any other count. With a count of 2 and one
    // argument given, it says two are needed.
    if (m_positional.size() < positional_count) {
        throw UsageError(positional_count == 1 ? u"Missing argument: a folder or file is needed."_s
                                               : u"Missing argument: two are needed."_s);
    }
    // Only options that take a value are checked; flags have an empty valueName and are skipped.
    // The last of an option's names is used both for the lookup and in the message.
    for (const QCommandLineOption& option : options) {
        const QString name = option.names().constLast();
        if (!option.valueName().isEmpty() && m_parser.isSet(name)) {
            const QStringList values = m_parser.values(name);
            // The parser keeps every occurrence, and value would return only the last one. A
            // repeated option is therefore refused rather than letting one occurrence silently
            // win.
            if (values.size() > 1) {
                throw UsageError(u"--%1 is given more than once."_s.arg(name));
            }
            // A value of spaces only, such as --output ' ', is refused. A non-blank value is kept
            // as given, untrimmed, so value later returns it with any surrounding spaces.
            if (values.constFirst().trimmed().isEmpty()) {
                throw UsageError(u"--%1 needs a non-blank value."_s.arg(name));
            }
        }
    }
}

// Tells an absent option (nullopt) from one that was given. Because the constructor refused blank
// and repeated values, a present value is the single non-blank one. For a flag, a present option
// yields an empty string, so flags are read with is_set instead.
std::optional<QString> CommandLine::value(const QString& name) const {
    if (!m_parser.isSet(name)) {
        return std::nullopt;
    }
    return m_parser.value(name);
}

// The value name FILE makes the option take a value. A non-empty value name is what the
// constructor's duplicate and blank checks look for.
QCommandLineOption file_option(const QString& name, const QString& description) {
    return QCommandLineOption(name, description, u"FILE"_s);
}

// Without a value name the option is a plain flag: the value checks skip it, and callers test it
// with is_set.
QCommandLineOption flag_option(const QString& name, const QString& description) {
    return QCommandLineOption(name, description);
}

} // namespace norvale::cli

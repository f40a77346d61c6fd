/*
 * Runs three commands: validating a profile file, showing a profile's contents, and listing the
 * starter templates. Each one parses its arguments with CommandLine against the single --json flag
 * and answers a help request before anything else. It then prints either one JSON object through
 * write_json or plain text through write_out. Only validation turns a bad profile into its own
 * output and exit code; in the other two commands, load errors propagate out.
 */
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"
#include "cli/cli_console.h"

#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "profiles/starter_templates.h"
#include "reports/report_text.h"
#include "support/path_resolution.h"
#include "workflows/audit_worker_result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace norvale::cli {
namespace {

// An absent text becomes JSON null rather than an empty string.
QJsonValue optional_text(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The one option these commands declare.
QList<QCommandLineOption> json_only() {
    return {flag_option(u"json"_s, u"JSON."_s)};
}

} // namespace

int run_profile_validate(const QStringList& arguments) {
    const CommandLine line(arguments, json_only(), 1);
    if (line.help_requested()) {
        write_out(command_help(u"profile validate"_s));
        return EXIT_GOOD;
    }
    // The first positional argument is taken as the profile path.
    const QString path = line.positional().constFirst();
    std::optional<PackageProfile> profile;
    std::optional<QString> problem;
    try {
        profile = load_profile(path);
    } catch (const ProfileValidationError& error) {
        // An invalid profile is this command's answer; an unreadable file (ProfileIOError) is not.
        problem = error.message();
    }
    // The exit code depends only on whether load_profile returned: EXIT_GOOD when it did,
    // EXIT_NOT_GOOD after a ProfileValidationError. Other exceptions leave the command before this
    // point.
    const int exit_code = profile ? EXIT_GOOD : EXIT_NOT_GOOD;
    // The JSON always has both error and profile keys, and exactly one of them is non-null:
    // profile for a valid file, error for an invalid one.
    if (line.is_set(u"json"_s)) {
        write_json(QJsonObject{
            {u"command"_s, u"profile validate"_s},
            {u"outcome"_s, profile ? u"VALID"_s : u"INVALID"_s},
            {u"exit_code"_s, exit_code},
            {u"file"_s, resolved_absolute_path(path)},
            {u"error"_s, optional_text(problem)},
            {u"profile"_s,
             profile ? QJsonValue(QJsonObject{{u"name"_s, profile->name}, {u"id"_s, profile->profile_id}})
                     : QJsonValue(QJsonValue::Null)},
        });
    } else if (profile) {
        write_out(u"Valid profile: "_s + profile->name + u" ("_s + profile->profile_id + u")\n"_s);
    } else {
        // problem is always set here, because profile stays empty only when the catch block stored
        // the message.
        write_out(u"Invalid profile: "_s + *problem + u"\n"_s);
    }
    return exit_code;
}

int run_profile_show(const QStringList& arguments) {
    const CommandLine line(arguments, json_only(), 1);
    if (line.help_requested()) {
        write_out(command_help(u"profile show"_s));
        return EXIT_GOOD;
    }
    const QString path = line.positional().constFirst();
    // Neither validation nor IO errors are caught here, so an invalid profile ends this command by
    // an exception instead of an "invalid" answer.
    const PackageProfile profile = load_profile(path);
    // JSON gives the enabled check labels and the checklist as string arrays, while the text form
    // below uses profile_rules_summary instead.
    if (line.is_set(u"json"_s)) {
        write_json(QJsonObject{
            {u"command"_s, u"profile show"_s},
            {u"file"_s, resolved_absolute_path(path)},
            {u"profile"_s,
             QJsonObject{
                 {u"name"_s, profile.name},
                 {u"id"_s, profile.profile_id},
                 {u"description"_s, optional_text(profile.description)},
                 {u"enabled_checks"_s, QJsonArray::fromStringList(enabled_check_labels(profile.rules))},
                 {u"checklist"_s, QJsonArray::fromStringList(profile_rules_checklist(profile.rules))}}},
        });
        return EXIT_GOOD;
    }
    QString text = u"Profile: "_s + profile.name + u"\n"_s;
    text += u"Profile ID: "_s + profile.profile_id + u"\n"_s;
    // In text the description is printed only when present and not just whitespace; the JSON
    // writes it as stored, or null.
    if (profile.description && !profile.description->trimmed().isEmpty()) {
        text += u"Description: "_s + *profile.description + u"\n"_s;
    }
    text += u"Checklist:\n"_s + profile_rules_summary(profile.rules) + u"\n"_s;
    write_out(text);
    return EXIT_GOOD;
}

int run_templates(const QStringList& arguments) {
    const CommandLine line(arguments, json_only(), 0);
    if (line.help_requested()) {
        write_out(command_help(u"templates"_s));
        return EXIT_GOOD;
    }
    // Any failure to load the templates propagates out before anything is printed.
    const std::vector<StarterProfileTemplate> templates = load_starter_templates();
    if (line.is_set(u"json"_s)) {
        QJsonArray list;
        for (const StarterProfileTemplate& entry : templates) {
            list.append(QJsonObject{{u"template_id"_s, entry.template_id},
                                    {u"name"_s, entry.name},
                                    {u"description"_s, entry.description},
                                    {u"intended_use"_s, entry.intended_use},
                                    {u"profile_id"_s, entry.profile.profile_id},
                                    {u"what_it_checks"_s, QJsonArray::fromStringList(entry.what_it_checks)},
                                    {u"does_not_check"_s, QJsonArray::fromStringList(entry.does_not_check)}});
        }
        write_json(QJsonObject{{u"command"_s, u"templates"_s}, {u"templates"_s, list}});
        return EXIT_GOOD;
    }
    QString text;
    for (const StarterProfileTemplate& entry : templates) {
        // Per template: its id on one line, then a line indented by four spaces with the name and
        // description.
        text += entry.template_id + u"\n    "_s + entry.name + u": "_s + entry.description + u"\n"_s;
    }
    write_out(text);
    return EXIT_GOOD;
}

} // namespace norvale::cli

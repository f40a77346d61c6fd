#pragma once

#include "support/error.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace norvale {

// One plain-English explanation shown in a page's "What does this mean?" panel.
struct HelpTopic {
    QString topic_id;
    QString label;
    QString what_is_it;
    QString why_it_matters;
    QString what_to_do_next;
    std::optional<QString> technical_note;

    bool operator==(const HelpTopic&) const = default;
};

// Asking for a topic that does not exist is a programming error, not a user error.
class UnknownHelpTopicError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("UnknownHelpTopicError"); }
};

// Every help topic by id.
extern const std::map<QString, HelpTopic> HELP_TOPICS;

// Every topic id, ordered by case-folded text.
extern const QStringList REQUIRED_HELP_TOPIC_IDS;

// The topics of each context help panel of the window, in the order they are shown.
extern const QStringList CHECK_PAGE_HELP_TOPIC_IDS;
extern const QStringList CHECK_RESULT_HELP_TOPIC_IDS;
extern const QStringList CHECK_RECEIPT_HELP_TOPIC_IDS;
extern const QStringList VERIFY_PAGE_HELP_TOPIC_IDS;
extern const QStringList COMPARE_PAGE_HELP_TOPIC_IDS;
extern const QStringList PROFILES_PAGE_HELP_TOPIC_IDS;

// Throws UnknownHelpTopicError for an id that is not in HELP_TOPICS.
const HelpTopic& get_help_topic(const QString& topic_id);

// For each topic in order: its label, "What is this? ...", "Why it matters: ...", "What to do next: ...",
// "Technical note: ..." (only with notes included and when the topic has one) and an empty line; the
// lines joined by line feeds and the whole trimmed. Throws UnknownHelpTopicError.
QString build_help_text(const QStringList& topic_ids, bool include_technical_notes = false);

} // namespace norvale

#pragma once

#include <QString>

namespace norvale {

// Percent-encodes every character except ASCII letters, digits, "_", ".", "-", "~" and "/": each
// UTF-8 byte as "%" and two upper-case hexadecimal digits.
QString percent_encode_mail_text(const QString& text);

// The body of the support mail that accompanies a diagnostic bundle; an empty session id reads
// "unknown".
QString support_email_body(const QString& version, const QString& session_id);

inline QString support_email_subject() {
    return QStringLiteral("Norvale Support - Diagnostic Bundle");
}

// "mailto:" + address + "?subject=" + encoded subject + "&body=" + encoded body.
QString support_email_link(const QString& address, const QString& version, const QString& session_id);

} // namespace norvale

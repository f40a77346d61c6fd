/*
 * Builds a mailto link for the support mail: a fixed body naming the version and session is joined
 * with line feeds, then subject and body are percent-encoded and appended as query parameters. The
 * address itself is inserted unencoded.
 */
#include "diagnostics/support_email_link.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {

QString percent_encode_mail_text(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString encoded;
    const QByteArray bytes = text.toUtf8();
    // Reserving three characters per byte covers the worst case where every byte is encoded.
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '_' || byte == '.' || byte == '-' ||
                           byte == '~' || byte == '/';
        if (plain) {
            // Only ASCII bytes reach this branch, so the Latin-1 widening keeps each one
            // unchanged.
            encoded += QLatin1Char(c);
        } else {
            encoded += u'%';
            // The high then low nibble pick the two digits: a space, byte 0x20, becomes %20, and a
            // line feed becomes %0A.
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

QString support_email_body(const QString& version, const QString& session_id) {
    const QStringList lines = {
        u"Hello Norvale Support,"_s,
        QString(),
        u"I created a Norvale Diagnostic Bundle for an issue I experienced."_s,
        QString(),
        u"Please see the diagnostic ZIP attached to this email."_s,
        QString(),
        u"Norvale version: "_s + version,
        u"Session ID: "_s + (session_id.isEmpty() ? u"unknown"_s : session_id),
        QString(),
        u"Issue description:"_s,
        QString(),
        u"[Please describe what happened here.]"_s,
        QString(),
        u"Thank you."_s,
    };
    return lines.join(u'\n');
}

QString support_email_link(const QString& address, const QString& version, const QString& session_id) {
    return u"mailto:"_s + address + u"?subject="_s + percent_encode_mail_text(support_email_subject()) +
           u"&body="_s + percent_encode_mail_text(support_email_body(version, session_id));
}

} // namespace norvale

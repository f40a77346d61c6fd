/*
 * Produces the HTML text pieces of the plain reports: head fragments, a shared style sheet, and
 * one-line paragraph, heading, list and table markup. Every caller text goes through html_escape,
 * but the PlainReportStyle fields are inserted into the style sheet as they are. Callers place the
 * head fragments before the style fragment, because the style fragment closes the head and opens
 * body and main.
 */
#include "reports/html_fragments.h"

#include "reports/report_text.h"

using namespace Qt::StringLiterals;

namespace norvale {

QStringList html_head_fragments(const QString& content_security_policy, const QString& title) {
    return {u"<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"_s,
            u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"_s,
            u"<meta http-equiv=\"Content-Security-Policy\" content=\""_s +
                html_escape(content_security_policy) + u"\">"_s,
            u"<title>"_s + html_escape(title) + u"</title>"_s};
}

QString plain_report_style_fragment(const PlainReportStyle& style) {
    // For example, extra selectors ".note" give "p, th, td, li, .note". With no extras, only the
    // four base selectors are used.
    QString wrapping = u"p, th, td, li"_s;
    if (!style.extra_wrapping_selectors.isEmpty()) {
        wrapping += u", "_s + style.extra_wrapping_selectors;
    }
    // The multi-argument arg replaces %1 to %5 in a single pass, so the inserted values are not
    // scanned for further markers. "100%;" stays as it is, because "%" followed by ";" is not a
    // marker.
    return uR"(<style>
body { margin: 0; padding: 1.5rem; font-family: %3; color: #182635; background: #f5f7fa; line-height: 1.5; }
main { margin: 0 auto; max-width: %1; padding: 1.5rem; background: #ffffff; }
h1, h2 { line-height: 1.25; }
h2 { margin-top: 2rem; }
%4 { overflow-wrap: anywhere; word-break: break-word; white-space: pre-wrap; }
.warning { border: 2px solid #885300; padding: 0.8rem; background: #fff3cf; color: #392600; }
table { width: 100%; table-layout: fixed; border-collapse: collapse; margin: 1rem 0; }
caption { text-align: left; font-weight: bold; margin: 0.4rem 0; }
th, td { border: 1px solid #687789; text-align: left; vertical-align: top; padding: %2; }
th { background: #eef2f6; }
thead { display: table-header-group; }
%5
@page { size: auto; margin: 14mm; }
@media print {
  body, main { background: #ffffff; margin: 0; padding: 0; max-width: none; }
  body { font-size: 10pt; }
  h1 { font-size: 18pt; }
  h2 { font-size: 13pt; break-after: avoid; page-break-after: avoid; }
  .warning { color: #000000; background: #ffffff; border: 2px solid #000000; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  caption { break-after: avoid; page-break-after: avoid; }
}
</style></head><body><main>)"_s.arg(style.main_max_width, style.cell_padding, style.font_family, wrapping,
                                    style.own_rules);
}

QString html_paragraph(const QString& text, const QString& css_class) {
    if (css_class.isEmpty()) {
        return u"<p>"_s + html_escape(text) + u"</p>"_s;
    }
    // The class value is escaped as well, because it sits inside a quoted attribute.
    return u"<p class=\""_s + html_escape(css_class) + u"\">"_s + html_escape(text) + u"</p>"_s;
}

QString html_heading(int level, const QString& text) {
    // The level is not checked: 2 gives h2 tags, and any other int is written as it is.
    const QString tag = u"h"_s + QString::number(level);
    return u"<"_s + tag + u">"_s + html_escape(text) + u"</"_s + tag + u">"_s;
}

QString html_bullet_list(const QStringList& items) {
    QString list = u"<ul>"_s;
    for (const QString& item : items) {
        list += u"<li>"_s + html_escape(item) + u"</li>"_s;
    }
    return list + u"</ul>"_s;
}

QString html_table(const QString& caption, const QStringList& columns, const std::vector<QStringList>& rows,
                   const std::optional<QString>& empty_text) {
    QString table = u"<table><caption>"_s + html_escape(caption) + u"</caption><thead><tr>"_s;
    for (const QString& column : columns) {
        table += u"<th scope=\"col\">"_s + html_escape(column) + u"</th>"_s;
    }
    table += u"</tr></thead><tbody>"_s;
    for (const QStringList& row : rows) {
        table += u"<tr>"_s;
        for (const QString& value : row) {
            table += u"<td>"_s + html_escape(value) + u"</td>"_s;
        }
        table += u"</tr>"_s;
    }
    // The spanning row appears only when there are no rows and empty_text is set. Its colspan
    // equals the column count, so three columns give colspan="3".
    if (rows.empty() && empty_text) {
        table += u"<tr><td colspan=\""_s + QString::number(columns.size()) + u"\">"_s +
                 html_escape(*empty_text) + u"</td></tr>"_s;
    }
    return table + u"</tbody></table>"_s;
}

} // namespace norvale

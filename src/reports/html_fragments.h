#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

// Building blocks of the plain offline reports (verification and comparison). Every text handed in is
// escaped here; callers pass plain text only.

// The head up to the title, one fragment per line: doctype with html, head and charset; viewport;
// content security policy; title.
QStringList html_head_fragments(const QString& content_security_policy, const QString& title);

// The shared style sheet of the plain reports with what sets each apart: the widest the content gets
// ("72rem"), the cell padding ("0.55rem"), the font family, the selectors that wrap like paragraphs
// beyond p, th, td and li, and rules of the report's own. Ends with the end of the head and the
// opening of body and main.
struct PlainReportStyle {
    QString main_max_width;
    QString cell_padding;
    QString font_family;
    QString extra_wrapping_selectors = {};
    QString own_rules = {};
};
QString plain_report_style_fragment(const PlainReportStyle& style);

// `<p>` on one line, with the class when given.
QString html_paragraph(const QString& text, const QString& css_class = {});

QString html_heading(int level, const QString& text);

// `<ul>` of the items on one line.
QString html_bullet_list(const QStringList& items);

// One line: a table with its caption, header cells of column scope and one body row per record.
// Without records the body holds one row spanning every column with `empty_text`, when given.
QString html_table(const QString& caption, const QStringList& columns, const std::vector<QStringList>& rows,
                   const std::optional<QString>& empty_text = std::nullopt);

} // namespace norvale

#pragma once

#include <QString>
#include <QStringList>

namespace norvale {

// Every text of the HTML reports passes through here: bidirectional controls are shown as markers
// (show_bidi_controls), so a name reads as it is, and &, <, >, " and ' become character references,
// so any text is safe in element content and in quoted attribute values.
QString html_escape(const QString& text);

// The last component of a path ("b" for "/a/b/"); empty for a bare root such as "/" or "C:\".
QString path_last_component(const QString& path);

// Each item trimmed; blank items and items equal to an earlier one after full case folding dropped;
// first occurrences keep their order.
QStringList deduplicate_folded(const QStringList& items);

} // namespace norvale

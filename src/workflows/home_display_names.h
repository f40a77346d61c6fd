#pragma once

#include <QString>
#include <QStringList>

namespace norvale {

// The name a recent path is shown by: a ".json" file (any case) without its extension, else the last path
// component, else the whole path. Both "/" and "\" separate components, so Windows paths read the same
// on every system.
QString home_friendly_name(const QString& path);

// The name of the folder holding `path`; empty when there is none.
QString home_parent_folder_name(const QString& path);

// Friendly names that stay apart: names shared by several different paths (case folded) get
// " ({parent folder})", or " ({path})" without a parent; names still shared after that get " ({path})" as
// well. The same path listed more than once keeps one plain name.
QStringList home_unique_names(const QStringList& paths);

} // namespace norvale

#pragma once

#include <QString>
#include <QStringList>

namespace norvale {

// "~", "~/..." and "~\..." with the user's home folder put in place of the "~"; any other path
// unchanged. Only the leading "~" is replaced, so the rest of the path keeps every character.
QString expand_home(const QString& path);

// The path made absolute against the working directory, with "." and ".." removed and links
// followed as far as the path exists (the missing rest is appended), split into components whose
// first one is the root anchor ("/", "C:" or "\\server\share"). Components are not case-folded.
// ".." leaves the folder a link led to, as the kernel does, never the folder the link sits in; on
// Windows, which removes "." and ".." by text before it looks at the disk, they go by text.
QStringList resolved_path_components(const QString& path);

// The same path as one string in the platform's separators.
QString resolved_absolute_path(const QString& path);

// A path as a user typed it: "~" expanded, then resolved.
QString resolved_user_path(const QString& path);

} // namespace norvale

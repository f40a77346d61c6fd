#pragma once

#include <QString>

#include <optional>

namespace norvale {

// A valid channel name read from a marker file (trimmed, case-folded), or absent.
std::optional<QString> read_channel_marker_file(const QString& path);

// The effective channel: a packaged run's valid marker, else TOLVERN_BUILD_CHANNEL, else "release".
// Re-read on every call.
QString build_channel();

bool is_qa_or_local_build_channel();

} // namespace norvale

// Feeds arbitrary bytes to the recent history reader. It never fails, so any exception is a crash. What
// it reads must keep the lists' promises and must write and read back unchanged, byte for byte.
#include "workflows/recent_history.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Names the broken promise by its line before stopping, so a finding reads at a glance.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "requirement at %s:%d does not hold\n", __FILE__, line);
        std::abort();
    }
}

void check_paths(QStringList items) {
    require(items.size() <= norvale::RECENT_LIST_LIMIT);
    require(items.removeDuplicates() == 0);
    for (const QString& item : items) {
        require(!item.isEmpty() && item == item.trimmed());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A larger file is refused before it is parsed.
    if (size > static_cast<std::size_t>(norvale::RECENT_HISTORY_MAX_BYTES)) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const norvale::RecentHistory history = norvale::recent_history_from_bytes(bytes);

    for (const QStringList* list :
         {&history.packages, &history.profiles, &history.manifests, &history.export_dirs}) {
        check_paths(*list);
    }
    require(history.recent_checks.size() <= static_cast<std::size_t>(norvale::RECENT_LIST_LIMIT));
    for (auto entry = history.recent_checks.begin(); entry != history.recent_checks.end(); ++entry) {
        require(!entry->package_path.isEmpty() && !entry->profile_path.isEmpty());
        require(!entry->checked_at || !entry->checked_at->isEmpty());
        require(!entry->outcome || !entry->outcome->isEmpty());
        require(
            std::none_of(history.recent_checks.begin(), entry, [&](const norvale::RecentCheckEntry& earlier) {
                return norvale::same_recent_check_setup(earlier, *entry);
            }));
    }
    for (auto location = history.picker_locations.begin(); location != history.picker_locations.end();
         ++location) {
        require(!location->first.isEmpty() && !location->second.isEmpty());
        require(std::none_of(history.picker_locations.begin(), location,
                             [&](const auto& earlier) { return earlier.first == location->first; }));
    }

    const QByteArray written = norvale::recent_history_to_bytes(history);
    const norvale::RecentHistory again = norvale::recent_history_from_bytes(written);
    require(again == history);
    require(norvale::recent_history_to_bytes(again) == written);
    return 0;
}

/*
 * Spreads the hashing of small files over helper threads, while the caller still takes each digest
 * in its own order. Each file has a slot whose state moves from Open to Claimed to Done by
 * compare-and-swap, so no two threads hash the same small file. Helpers pull indices from a shared
 * cursor and skip large files. The caller either claims a file and hashes it itself, or waits for
 * a helper's result and hashes later files meanwhile. The destructor stops and joins the helpers.
 */
#include "integrity/stable_hash_ahead.h"

#include <QThread>

#include <algorithm>
#include <system_error>

namespace norvale {

namespace {

// Below this many small files a thread costs more than it saves.
constexpr std::size_t kMinSharedFiles = 64;
constexpr int kMaxHelpers = 3;

} // namespace

int default_hash_helper_count() {
    // For example, eight cores give 7, clamped to 3; a single core gives 0.
    return std::clamp(QThread::idealThreadCount() - 1, 0, kMaxHelpers);
}

StableHashAhead::StableHashAhead(const QString& root_path, std::vector<const FileRecord*> files,
                                 qint64 chunk_size, StableHashPurpose purpose, int helper_count,
                                 ChecksumAlgorithm algorithm)
    : m_root(std::make_shared<const detail::PinnedRoot>(root_path))
    , m_caller_opener(m_root)
    , m_files(std::move(files))
    , m_chunk_size(chunk_size)
    , m_purpose(purpose)
    , m_algorithm(algorithm)
    , m_helper_count(std::max(helper_count, 0))
    , m_slots(std::make_unique<Slot[]>(m_files.size())) {}

StableHashAhead::~StableHashAhead() {
    // A helper checks the flag only between files, so each join waits for at most one small file.
    m_stop.store(true, std::memory_order_relaxed);
    for (std::thread& helper : m_helpers) {
        helper.join();
    }
}

void StableHashAhead::start() {
    if (m_helper_count == 0 || !m_helpers.empty()) {
        return;
    }
    const auto small =
        static_cast<std::size_t>(std::count_if(m_files.begin(), m_files.end(), [](const FileRecord* file) {
            return file->size_bytes <= SMALL_FILE_HASH_THRESHOLD;
        }));
    if (small < kMinSharedFiles) {
        return;
    }
    for (int i = 0; i < m_helper_count; ++i) {
        try {
            m_helpers.emplace_back([this] {
                // Each helper has its own opener over the shared pinned root, because the caller's
                // opener belongs to the caller's thread.
                detail::BeneathOpener opener(m_root);
                while (!m_stop.load(std::memory_order_relaxed) && hash_next(opener)) {
                }
            });
        } catch (const std::system_error&) {
            break; // fewer helpers, or none: the caller hashes what they do not
        }
    }
}

bool StableHashAhead::shareable(std::size_t index) const {
    return m_files[index]->size_bytes <= SMALL_FILE_HASH_THRESHOLD;
}

bool StableHashAhead::claim(std::size_t index) {
    int expected = Open;
    // Only Open can move to Claimed. When the caller and a helper race, one wins and the other
    // sees Claimed or Done.
    return m_slots[index].state.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel);
}

void StableHashAhead::hash_into_slot(std::size_t index, detail::BeneathOpener& opener) {
    Slot& slot = m_slots[index];
    try {
        // No cancel test here: it belongs to the caller's thread, which polls it between files.
        slot.digest = hash_scanned_file_stably(opener, *m_files[index], m_chunk_size, {}, nullptr, m_purpose,
                                               {}, m_algorithm);
    } catch (...) {
        slot.error = std::current_exception();
    }
    // The release store publishes the digest or error before an acquire load reads them. The
    // notify wakes a caller blocked in wait.
    slot.state.store(Done, std::memory_order_release);
    slot.state.notify_all();
}

bool StableHashAhead::hash_next(detail::BeneathOpener& opener) {
    for (;;) {
        // The cursor only grows, so each index is offered once. An index the caller has already
        // claimed fails claim and is skipped.
        const std::size_t index = m_cursor.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_files.size()) {
            return false;
        }
        if (shareable(index) && claim(index)) {
            hash_into_slot(index, opener);
            return true;
        }
    }
}

QString StableHashAhead::take(std::size_t index, const CancelCheck& cancel_check,
                              HashingPathStats* path_stats, const ByteProgress& on_bytes) {
    if (!shareable(index) || claim(index)) {
        return hash_scanned_file_stably(m_caller_opener, *m_files[index], m_chunk_size, cancel_check,
                                        path_stats, m_purpose, on_bytes, m_algorithm);
    }
    Slot& slot = m_slots[index];
    // A helper has it: hash later files meanwhile rather than wait idle.
    while (slot.state.load(std::memory_order_acquire) != Done) {
        if (!hash_next(m_caller_opener)) {
            // Nothing is left to hash, so the caller blocks until the state leaves Claimed.
            slot.state.wait(Claimed, std::memory_order_acquire);
        }
    }
    if (slot.error) {
        std::rethrow_exception(slot.error);
    }
    // Counted as the caller's own one-pass digest of a small file would have been.
    if (path_stats) {
        ++(cancel_check ? path_stats->fast_path_small_with_cancel_count
                        : path_stats->fast_path_no_cancel_count);
    }
    return std::move(slot.digest);
}

} // namespace norvale

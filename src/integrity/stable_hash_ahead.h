#pragma once

#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/hashing.h"
#include "integrity/stable_file_hash.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace norvale {

// Helper threads worth starting on this machine: one per further core, at most three; none on a
// single core.
int default_hash_helper_count();

// Hashes the small files of a run (one-pass digests, see SMALL_FILE_HASH_THRESHOLD) on helper
// threads ahead of the caller, who still takes every digest itself, in its own order. What `take`
// returns or throws, and what it counts in the reading-path stats, is what hash_scanned_file_stably
// would have for that file at that point; larger files are always hashed by the caller, with its
// cancel test. Helpers never call the cancel test: they only read small files and stop when the
// object goes.
class StableHashAhead {
public:
    // `files`: every file the caller will ask for, by index, all scanned under `root_path`, each
    // digested with `algorithm`. No helper starts before `start`.
    StableHashAhead(const QString& root_path, std::vector<const FileRecord*> files, qint64 chunk_size,
                    StableHashPurpose purpose, int helper_count = default_hash_helper_count(),
                    ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256);
    ~StableHashAhead();
    StableHashAhead(const StableHashAhead&) = delete;
    StableHashAhead& operator=(const StableHashAhead&) = delete;

    // Starts the helpers; the caller works alone when there are none, too few small files, or no
    // thread could be had.
    void start();

    // The digest of files[index], each index taken once. `on_bytes` hears of the reading of a file
    // the caller hashes itself (every large one); a file a helper hashed was read already.
    QString take(std::size_t index, const CancelCheck& cancel_check, HashingPathStats* path_stats,
                 const ByteProgress& on_bytes = {});

private:
    enum SlotState : int { Open, Claimed, Done };
    struct Slot {
        std::atomic<int> state{Open};
        QString digest;
        std::exception_ptr error;
    };

    bool shareable(std::size_t index) const;
    bool claim(std::size_t index);
    void hash_into_slot(std::size_t index, detail::BeneathOpener& opener);
    // Claims and hashes the next open small file; false when none is left.
    bool hash_next(detail::BeneathOpener& opener);

    std::shared_ptr<const detail::PinnedRoot> m_root;
    detail::BeneathOpener m_caller_opener; // the caller's thread only
    std::vector<const FileRecord*> m_files;
    qint64 m_chunk_size;
    StableHashPurpose m_purpose;
    ChecksumAlgorithm m_algorithm;
    int m_helper_count;
    std::unique_ptr<Slot[]> m_slots;
    std::atomic<std::size_t> m_cursor{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_helpers;
};

} // namespace norvale

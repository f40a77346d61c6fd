#pragma once

// Pieces every benchmark shares: the synthetic trees, running a reference tool, timing and memory
// figures. Benchmarks only; nothing here belongs in the application.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>

namespace norvale::bench {

// Deterministic xorshift generator, so every run builds the same trees.
class Random {
public:
    explicit Random(quint64 seed)
        : m_state(seed | 1) {}
    quint64 next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    void fill(char* data, std::size_t size);

private:
    quint64 m_state;
};

// Name printed before fatal messages; defaults to "norvale_bench".
void set_program_name(const char* name);

[[noreturn]] void die(const QString& message);

void write_file(const QByteArray& path, const char* data, std::size_t size);

// 10 x 10 x 10 nested folders with the files spread over the leaves; sizes 1..4096 bytes, about
// one file in ten a byte-for-byte copy of an earlier one.
void build_small_tree(const QString& root, int file_count);

// `count` files of `gib` GiB each under `folder`, every 4 MiB block different. Returns their paths.
QStringList build_large_files(const QString& folder, int count, double gib);

// Runs a command with its output discarded (or captured) and returns the wall time in seconds.
// Stops the benchmark when the command fails.
double run_tool(const QStringList& arguments, QByteArray* captured = nullptr);

double time_of(const std::function<void()>& work);

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
qint64 status_kib(const char* field);

// Empties the page cache when the system allows it (root, writable /proc/sys/vm/drop_caches).
// Returns false when it was refused; callers then warm both sides equally instead.
bool drop_page_cache();

const char* verdict(bool met);

// The folder the benchmark works in: the one given, or a new temporary folder named after `prefix`
// (removed at the end unless `keep`).
class Workdir {
public:
    Workdir(const QString& given, const QString& prefix, bool keep);
    const QString& path() const { return m_path; }
    bool is_temporary() const { return m_temporary.has_value(); }

private:
    std::optional<QTemporaryDir> m_temporary;
    QString m_path;
};

} // namespace norvale::bench

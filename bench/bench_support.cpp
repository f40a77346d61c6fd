/*
 * Helpers shared by the benchmark programs: seeded pseudo-random data, synthetic small and large
 * file trees, timed runs of external tools, reads of this process's memory counters from /proc,
 * and the work folder. Each failure goes through die, which prints the name set by
 * set_program_name and exits with status 2, apart from the 1 the mains return when a target is
 * missed. run_tool and time_of measure wall time on a steady clock, so they include waiting on the
 * disk and other processes.
 */
#include "bench_support.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace norvale::bench {

namespace {
// Name printed by die until set_program_name replaces it.
const char* g_program_name = "norvale_bench";
} // namespace

// Copies whole 8-byte values while they fit, then one low byte of a fresh value per leftover byte;
// 4097 bytes take 512 full values plus one for the last byte.
void Random::fill(char* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const quint64 value = next();
        std::memcpy(data + i, &value, 8);
    }
    for (; i < size; ++i) {
        data[i] = static_cast<char>(next());
    }
}

void set_program_name(const char* name) {
    g_program_name = name;
}

// Status 2 keeps a setup failure apart from the 1 a finished run returns when a target is missed.
void die(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", g_program_name, qPrintable(message));
    std::exit(2);
}

void write_file(const QByteArray& path, const char* data, std::size_t size) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        die(u"cannot create "_s + QString::fromLocal8Bit(path));
    }
    // write may take fewer bytes than asked, so the loop advances by what was written; a return of
    // zero or an error ends the run.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            die(u"cannot write "_s + QString::fromLocal8Bit(path));
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

// Each file lands in one of 1000 leaf folders chosen by i % 1000; i = 1234 gives leaf 234, so
// Dept2/Project-3/batch_4/File_001234 plus a random extension. Only the first 1000 iterations
// create folders, because every leaf appears first among them.
void build_small_tree(const QString& root, int file_count) {
    Random random(0x5eed);
    const char* extensions[] = {".txt", ".pdf", ".JPG", ".dat", ".tar.gz", ""};
    std::vector<QByteArray> recent;
    QByteArray content;
    for (int i = 0; i < file_count; ++i) {
        const int leaf = i % 1000;
        const QString folder =
            root + u"/Dept%1/Project-%2/batch_%3"_s.arg(leaf / 100).arg(leaf / 10 % 10).arg(leaf % 10);
        if (i < 1000) {
            QDir().mkpath(folder);
        }
        const QString name = u"%1/File_%2%3"_s.arg(folder)
                                 .arg(i, 6, 10, QChar(u'0'))
                                 .arg(QString::fromLatin1(
                                     extensions[random.next() % (sizeof extensions / sizeof *extensions)]));
        // Once a sample exists, about one file in ten reuses earlier content, giving exact
        // duplicates; the pool keeps at most 256 samples and then overwrites a random one.
        if (!recent.empty() && random.next() % 10 == 0) {
            content = recent[random.next() % recent.size()];
        } else {
            // Sizes run from 1 to 4096 bytes.
            content.resize(static_cast<qsizetype>(1 + random.next() % 4096));
            random.fill(content.data(), static_cast<std::size_t>(content.size()));
            if (recent.size() < 256) {
                recent.push_back(content);
            } else {
                recent[random.next() % recent.size()] = content;
            }
        }
        write_file(QFile::encodeName(name), content.constData(), static_cast<std::size_t>(content.size()));
    }
}

QStringList build_large_files(const QString& folder, int count, double gib) {
    QDir().mkpath(folder);
    // One 4 MiB buffer is filled once; only its first 8 bytes are restamped per block, so blocks
    // differ without regenerating 4 MiB each time.
    const std::size_t block = 4u << 20;
    std::vector<char> buffer(block);
    Random random(0xb16);
    random.fill(buffer.data(), block);
    // 1.0 GiB is 1,073,741,824 bytes, 256 full blocks; a size that is not a multiple of the block
    // ends with a shorter part.
    const qint64 size = static_cast<qint64>(gib * 1024 * 1024 * 1024);
    QStringList paths;
    for (int f = 0; f < count; ++f) {
        const QString path = folder + u"/large_%1.bin"_s.arg(f);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            die(u"cannot create "_s + path);
        }
        for (qint64 done = 0; done < size;) {
            const quint64 stamp = random.next(); // every block differs
            std::memcpy(buffer.data(), &stamp, sizeof stamp);
            const std::size_t part =
                static_cast<std::size_t>(std::min<qint64>(static_cast<qint64>(block), size - done));
            // A short write counts as failure here, unlike the retry loop in write_file.
            if (::write(fd, buffer.data(), part) != static_cast<ssize_t>(part)) {
                die(u"cannot write "_s + path);
            }
            done += static_cast<qint64>(part);
        }
        ::close(fd);
        paths << path;
    }
    return paths;
}

// Wall time from before fork to after waitpid, so process start-up is included. Pointers into
// storage are taken only after it is complete, because push_back may move earlier elements.
double run_tool(const QStringList& arguments, QByteArray* captured) {
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& argument : arguments) {
        storage.push_back(QFile::encodeName(argument));
    }
    for (QByteArray& argument : storage) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    if (captured && ::pipe(pipe_fds) != 0) {
        die(u"pipe failed"_s);
    }
    const auto start = Clock::now();
    const pid_t child = ::fork();
    // In the child, stdout goes to the pipe when capturing and to /dev/null otherwise, and stderr
    // is always discarded; exit 127 after a failed exec makes the parent die.
    if (child == 0) {
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(captured ? pipe_fds[1] : null_fd, 1);
        ::dup2(null_fd, 2);
        if (captured) {
            ::close(pipe_fds[0]);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent closes its write end so the read sees end-of-file once the child exits, and
    // drains the pipe before waitpid so a child with much output does not block.
    if (captured) {
        ::close(pipe_fds[1]);
        char buffer[65536];
        ssize_t count;
        while ((count = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
            captured->append(buffer, count);
        }
        ::close(pipe_fds[0]);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Death by signal or any nonzero exit, including a tool that is not installed, ends the
    // benchmark.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        die(u"command failed: "_s + arguments.join(u' '));
    }
    return seconds;
}

double time_of(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns the first number after "Field:", in the kB units /proc reports, or -1 when the file
// cannot be read or the field is absent.
qint64 status_kib(const char* field) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Writing 3 to drop_caches drops the page cache and reclaimable kernel objects; opening it without
// the needed privilege fails and yields false.
bool drop_page_cache() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool dropped = ::write(fd, "3\n", 2) == 2;
    ::close(fd);
    return dropped;
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

// An empty folder argument gets a fresh temporary folder named prefix plus a random suffix,
// removed with this object unless keep is set; a given path is used as it stands.
Workdir::Workdir(const QString& given, const QString& prefix, bool keep)
    : m_path(given) {
    if (m_path.isEmpty()) {
        m_temporary.emplace(QDir::tempPath() + u"/"_s + prefix + u"-XXXXXX"_s);
        if (!m_temporary->isValid()) {
            die(u"cannot create a temporary folder"_s);
        }
        m_temporary->setAutoRemove(!keep);
        m_path = m_temporary->path();
    }
}

} // namespace norvale::bench

/*
 * Answers the questions that differ between Windows and other systems. It finds the home, local
 * data and Documents folders from environment variables and XDG files, describes the system, finds
 * the running executable and starts the desktop file manager as a detached process. It also
 * installs a last-resort fault handler. Folder lookups go through env_trimmed, so a blank variable
 * counts as unset. The fault handler gets its log descriptor from an atomic global, which
 * install_fatal_fault_handler stores before it registers the handler, and a second flag records
 * that installation succeeded.
 */
#include "support/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QSysInfo>

#include <atomic>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#endif

namespace norvale::platform {

namespace {

QString joined(const QString& base, const QString& relative) {
    // filePath leaves an absolute `relative` as it is; cleanPath removes "." and ".." and
    // duplicate separators.
    return QDir::cleanPath(QDir(base).filePath(relative));
}

#if !defined(Q_OS_WIN)

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path.
std::optional<QString> documents_from_user_dirs() {
    const QString config_home =
        env_trimmed("XDG_CONFIG_HOME").value_or(joined(home_dir(), QStringLiteral(".config")));
    QFile file(joined(config_home, QStringLiteral("user-dirs.dirs")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        static const QString kKey = QStringLiteral("XDG_DOCUMENTS_DIR=");
        if (!line.startsWith(kKey)) {
            continue;
        }
        QString value = line.mid(kKey.size());
        // Only a double-quoted value is accepted; anything else is skipped and later lines are
        // still searched.
        if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"'))) {
            continue;
        }
        value = value.mid(1, value.size() - 2);
        // The file is shell-quoted: a backslash keeps the next character.
        QString unescaped;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
                ++i;
            }
            unescaped += value.at(i);
        }
        QString path;
        if (unescaped == QLatin1String("$HOME") || unescaped.startsWith(QLatin1String("$HOME/"))) {
            // For "$HOME/Documents", mid(5) gives "/Documents" and remove(0,1) gives "Documents",
            // which is joined to home. "$HOME" alone gives the home folder, which the check below
            // treats as disabled.
            path = joined(home_dir(), unescaped.mid(5).remove(0, 1));
        } else if (QDir::isAbsolutePath(unescaped)) {
            path = QDir::cleanPath(unescaped);
        } else {
            continue;
        }
        // Set to the home folder itself means "disabled".
        if (path == QDir::cleanPath(home_dir())) {
            return std::nullopt;
        }
        return path;
    }
    // No usable XDG_DOCUMENTS_DIR line: the caller falls back.
    return std::nullopt;
}

#endif

std::optional<QString> start_detached(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // All three standard streams go to the null device, so the child writes nothing to this
    // process's console or terminal. startDetached does not wait for the child, so `process` can
    // be destroyed on return.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        return process.errorString();
    }
    return std::nullopt;
}

// Set only after an installation has fully succeeded.
std::atomic<bool> g_fault_handler_installed{false};

} // namespace

std::optional<QString> env_trimmed(const char* name) {
    // qEnvironmentVariable gives an empty string for an unset variable, so unset and blank both
    // end up absent.
    const QString value = qEnvironmentVariable(name).trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

QString home_dir() {
#if !defined(Q_OS_WIN)
    // Qt answers an empty HOME with its own fallback; the password database is the better answer.
    if (const auto home = env_trimmed("HOME")) {
        return QDir::cleanPath(*home);
    }
    // sysconf returns -1 when there is no fixed limit, in which case 16384 bytes are used.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r can succeed without an entry, leaving `found` null, so the home folder is used
    // only when both the call and the entry are good and the folder is not empty.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return QDir::cleanPath(QFile::decodeName(found->pw_dir));
    }
#endif
    // Used on Windows, and on other systems when both HOME and the password database fail.
    return QDir::homePath();
}

QString local_app_data_dir() {
    // LOCALAPPDATA wins on every platform, POSIX included.
    if (const auto configured = env_trimmed("LOCALAPPDATA")) {
        return QDir::cleanPath(*configured);
    }
#ifdef Q_OS_WIN
    return joined(home_dir(), QStringLiteral("AppData/Local"));
#else
    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    if (const auto data_home = env_trimmed("XDG_DATA_HOME"); data_home && QDir::isAbsolutePath(*data_home)) {
        return QDir::cleanPath(*data_home);
    }
    return joined(home_dir(), QStringLiteral(".local/share"));
#endif
}

QString documents_dir() {
    // USERPROFILE is checked first on every platform, before any XDG source.
    if (const auto profile = env_trimmed("USERPROFILE")) {
        return joined(*profile, QStringLiteral("Documents"));
    }
#if !defined(Q_OS_WIN)
    // Only an absolute XDG_DOCUMENTS_DIR from the environment is taken; otherwise the
    // user-dirs.dirs file is read.
    if (const auto documents = env_trimmed("XDG_DOCUMENTS_DIR");
        documents && QDir::isAbsolutePath(*documents)) {
        return QDir::cleanPath(*documents);
    }
    if (const auto documents = documents_from_user_dirs()) {
        return *documents;
    }
#endif
    return joined(home_dir(), QStringLiteral("Documents"));
}

QString platform_description() {
    // Format: product name; kernel type and version; CPU architecture.
    return QStringLiteral("%1; %2 %3; %4")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture());
}

QString executable_path() {
    // Once a QCoreApplication exists, Qt's answer is used; before that, the platform is asked
    // directly.
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationFilePath();
    }
#ifdef Q_OS_WIN
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW truncates when the buffer is too small and returns the buffer size,
        // so a length equal to the size means doubling the buffer and trying again.
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const QString path = QDir::fromNativeSeparators(QString::fromStdWString(buffer));
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // An empty canonical form means the path could not be resolved, so the raw path is returned.
    return resolved.isEmpty() ? path : resolved;
#elif defined(Q_OS_LINUX)
    // /proc/self/exe is a link to the executable; canonicalFilePath follows it, or gives empty
    // when it can't be read.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#else
    return {};
#endif
}

std::optional<QString> open_in_file_manager(const QString& folder) {
#ifdef Q_OS_WIN
    return start_detached(QStringLiteral("explorer"), {QDir::toNativeSeparators(folder)});
#else
    return start_detached(QStringLiteral("xdg-open"), {folder});
#endif
}

std::optional<QString> reveal_in_file_manager(const QString& file) {
#ifdef Q_OS_WIN
    // "/select," and the path must be one argument for Explorer to select the file.
    return start_detached(QStringLiteral("explorer"),
                          {QStringLiteral("/select,") + QDir::toNativeSeparators(file)});
#else
    // xdg-open cannot select a file, so it opens the file's folder instead.
    return start_detached(QStringLiteral("xdg-open"), {QFileInfo(file).absolutePath()});
#endif
}

// ---------------------------------------------------------------------------------------------
// Fatal fault handler. Everything reachable from the handlers below must be async-signal-safe:
// no allocation, no locks, no Qt.

namespace {
// Stays -1 until installation; atomic so the handler always reads a whole value.
std::atomic<int> g_fault_fd{-1};
} // namespace

#ifdef Q_OS_WIN

namespace {

// "0x" and `digits` hex digits, formatted by hand: the process is in an unknown state here.
void append_hex(char*& out, unsigned long long value, int digits) {
    *out++ = '0';
    *out++ = 'x';
    // Fixed width: 8 digits for the exception code and 16 for the address. The longest line is 16
    // + 10 + 12 + 18 + 2 = 58 characters, which fits in 96.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        *out++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
    }
}

LONG WINAPI write_unhandled_exception(EXCEPTION_POINTERS* info) {
    // The C runtime descriptor is turned into a Win32 handle for WriteFile.
    const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(g_fault_fd.load()));
    if (out != INVALID_HANDLE_VALUE && info != nullptr && info->ExceptionRecord != nullptr) {
        char line[96];
        char* end = line;
        for (const char* text = "Fatal exception "; *text != '\0'; ++text) {
            *end++ = *text;
        }
        append_hex(end, static_cast<unsigned long long>(info->ExceptionRecord->ExceptionCode), 8);
        for (const char* text = " at address "; *text != '\0'; ++text) {
            *end++ = *text;
        }
        append_hex(end, reinterpret_cast<unsigned long long>(info->ExceptionRecord->ExceptionAddress), 16);
        *end++ = '\r';
        *end++ = '\n';
        DWORD written = 0;
        WriteFile(out, line, static_cast<DWORD>(end - line), &written, nullptr);
        FlushFileBuffers(out);
    }
    // After logging, the search continues so that the default crash handling still happens.
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

std::optional<QString> install_fatal_fault_handler(int fd) {
    // _get_osfhandle returns -1 for a descriptor that isn't open.
    if (fd < 0 || _get_osfhandle(fd) == -1) {
        return QStringLiteral("Invalid file descriptor for the fault log.");
    }
    g_fault_fd.store(fd);
    // The descriptor is stored before the filter is registered, so the filter never sees it unset.
    SetUnhandledExceptionFilter(write_unhandled_exception);
    g_fault_handler_installed.store(true);
    return std::nullopt;
}

#else

namespace {

// Faults from bad memory access, bus errors, illegal instructions, arithmetic errors and abort().
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const char* signal_name(int signal_number) {
    switch (signal_number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

void write_text(int fd, const char* text) {
    // write may write only part of the text, so the loop writes the rest. On an error, or when
    // nothing is written, it gives up quietly, since a signal handler has no way to report it.
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void write_number(int fd, int value) {
    char digits[16];
    char* end = digits + sizeof digits - 1;
    *end = '\0';
    char* start = end;
    // Unsigned negation also handles INT_MIN: 0U - 2147483648U is 2147483648. Digits are written
    // from the end of the buffer backwards, so 42 gives "4" then "2".
    unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--start = '-';
    }
    write_text(fd, start);
}

void on_fatal_signal(int signal_number, siginfo_t*, void*) {
    // The calls below may change errno, so it is restored before returning to the interrupted
    // code.
    const int saved_errno = errno;
    const int fd = g_fault_fd.load();
    if (fd >= 0) {
        write_text(fd, "Fatal signal ");
        write_number(fd, signal_number);
        write_text(fd, " (");
        write_text(fd, signal_name(signal_number));
        write_text(fd, ")\nStack (most recent call first):\n");
        void* frames[128];
        // The frames go into a stack array; backtrace_symbols_fd writes them straight to the
        // descriptor without allocating, and fsync pushes them to disk before the process dies.
        const int count = ::backtrace(frames, static_cast<int>(std::size(frames)));
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
    }
    errno = saved_errno;
    // SA_RESETHAND has restored the default action: a re-raised signal ends the process once this
    // handler returns, and a hardware fault simply happens again.
    ::raise(signal_number);
}

// The alternate stack lets the handler run after a stack overflow.
alignas(16) char g_alternate_stack[64 * 1024];

} // namespace

std::optional<QString> install_fatal_fault_handler(int fd) {
    // F_GETFD fails on a descriptor that isn't open.
    if (fd < 0 || ::fcntl(fd, F_GETFD) == -1) {
        return QStringLiteral("Invalid file descriptor for the fault log.");
    }
    // The first backtrace() loads the unwinder; doing it here keeps the handler free of dlopen.
    void* warm_up[4];
    ::backtrace(warm_up, 4);

    stack_t stack{};
    stack.ss_sp = g_alternate_stack;
    stack.ss_size = sizeof g_alternate_stack;
    stack.ss_flags = 0;
    // sigaltstack sets the alternate stack only for the calling thread.
    if (::sigaltstack(&stack, nullptr) != 0) {
        return QStringLiteral("Cannot set the signal stack: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Stored before any signal is registered, so a fault arriving right after registration already
    // has somewhere to write.
    g_fault_fd.store(fd);
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    // SA_SIGINFO selects the three-argument handler, SA_ONSTACK runs it on the alternate stack,
    // and SA_RESETHAND restores the default action once it is entered.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    // An empty mask leaves other signals unblocked while the handler runs.
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kFatalSignals) {
        // When one registration fails, the signals already handled stay installed, an error text
        // is returned, and the installed flag stays false.
        if (::sigaction(signal_number, &action, nullptr) != 0) {
            return QStringLiteral("Cannot install the handler for %1: %2")
                .arg(QLatin1String(signal_name(signal_number)), QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    g_fault_handler_installed.store(true);
    return std::nullopt;
}

#endif

bool fatal_fault_handler_installed() {
    // True only after an installation call has returned without an error.
    return g_fault_handler_installed.load();
}

} // namespace norvale::platform

#include "cli/cli_interrupt.h"

#include <QtGlobal>

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace norvale::cli {
namespace {

// Only a lock-free atomic store is allowed inside the handler.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Work polls the flag between small steps and stops well within this; anything that does not (a
// call the system never returns from) must not keep the user waiting.
constexpr unsigned kGraceSeconds = 10;
constexpr int kExitNotDone = 2;

#ifdef Q_OS_WIN
BOOL WINAPI on_console_control(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        // A second request ends the process at once.
        if (g_interrupted.exchange(true)) {
            ExitProcess(kExitNotDone);
        }
        return TRUE;
    default:
        return FALSE;
    }
}
#else
void write_now(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
}

// Everything here is async-signal-safe: an atomic exchange, alarm, write and _exit.
extern "C" void on_signal(int) {
    if (g_interrupted.exchange(true)) {
        write_now("norvale-cli: interrupted again; stopping now.\n");
        ::_exit(kExitNotDone);
    }
    ::alarm(kGraceSeconds);
}

extern "C" void on_grace_expired(int) {
    write_now("norvale-cli: the work did not stop in time after the interrupt; stopping now.\n");
    ::_exit(kExitNotDone);
}
#endif

} // namespace

void install_interrupt_handlers() {
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(on_console_control, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted reads and writes; the flag is polled, not waited for.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction expiry {};
    expiry.sa_handler = on_grace_expired;
    sigemptyset(&expiry.sa_mask);
    sigaction(SIGALRM, &expiry, nullptr);
#endif
}

bool interrupted() noexcept {
    return g_interrupted.load();
}

} // namespace norvale::cli

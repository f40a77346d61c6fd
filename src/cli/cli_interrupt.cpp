#include "cli/cli_interrupt.h"

#include <QtGlobal>

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

namespace norvale::cli {
namespace {

// Only a lock-free atomic store is allowed inside the handler.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef Q_OS_WIN
BOOL WINAPI on_console_control(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        g_interrupted.store(true);
        return TRUE;
    default:
        return FALSE;
    }
}
#else
extern "C" void on_signal(int) {
    g_interrupted.store(true);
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
#endif
}

bool interrupted() noexcept {
    return g_interrupted.load();
}

} // namespace norvale::cli

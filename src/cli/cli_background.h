#pragma once

#include "cli/cli_progress.h"

#include <functional>

namespace norvale::cli {

// Runs `work` on a thread of its own while this thread's event loop draws the progress posted to
// `board` and watches for an interrupt, calling `cancel` once when one arrives. Returns when the
// work has finished; rethrows whatever it threw.
void run_in_background(const std::function<void()>& work, ProgressBoard& board,
                       const std::function<void()>& cancel, TerminalProgress& progress);

} // namespace norvale::cli

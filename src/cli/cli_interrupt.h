#pragma once

namespace norvale::cli {

// Routes Ctrl+C (and a termination request) into one flag instead of ending the process, so that
// running work is cancelled the same way the window cancels it and no output is left half-written.
void install_interrupt_handlers();

// True once an interrupt arrived. Safe to read from any thread.
bool interrupted() noexcept;

} // namespace norvale::cli

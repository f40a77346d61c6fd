#pragma once

namespace norvale {

// Returns the diagnostics runtime to its state before initialisation (folders, session, events,
// context, provider), so that each test starts afresh. The native fault handler and the
// unhandled-error hooks, once installed, stay for the life of the process.
void reset_diagnostics_for_tests();

} // namespace norvale

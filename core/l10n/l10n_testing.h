// Test hook of the message catalogue. The registry and the current locale name are
// process-wide; tests put them back to their state at start so that no test depends on
// which ones ran before it.
#pragma once

namespace qf::testing {

// Forgets the current locale name and drops the table registry.
void resetLocalisation();

}  // namespace qf::testing

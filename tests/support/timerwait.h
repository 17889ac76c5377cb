#pragma once

class QElapsedTimer;

namespace TestSupport {

// Runs the event loop until a timer of `intervalMs` (already scaled) started
// at `started` has had its turn, and what its time-out posted has run, for a
// test showing that a time-out no longer comes. A precise timer due just after
// it fires behind it: no fixed wait that a busy machine overruns.
void runPastTimer(const QElapsedTimer &started, int intervalMs);

} // namespace TestSupport

#pragma once
// The stop request of the run a report belongs to: a report printed by a program stops between
// pages once the program's run is asked to stop (its time limit, the service shutting down),
// instead of laying out, drawing or printing to the end. The request is the one the host set
// for the calling thread (script::SetThreadStopRequest); a thread without one never stops.

namespace qv::report {

// Asked at every page of one pass over the pages (laying out, drawing). Asking is one load of
// the thread's flag, so every page asks.
class StopCheck {
public:
    // Raises script::EScriptStopped when a stop is requested for the calling thread's run.
    void AtPage();
};

}  // namespace qv::report

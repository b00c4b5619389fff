#pragma once
// The stop request of the run a report belongs to: a report printed by a program stops between
// pages once the program's run is asked to stop (its time limit, the service shutting down),
// instead of laying out, drawing or printing to the end. The request is the one the host set
// for the calling thread (script::SetThreadStopRequest); a thread without one never stops.
#include <chrono>

namespace qv::report {

// Asked at every page of one pass over the pages (laying out, drawing): at the first page and
// then at most every kInterval, since asking costs about a millisecond; a stop is seen within
// that time and one page.
class StopCheck {
public:
    static constexpr std::chrono::milliseconds kInterval{50};
    // Raises script::EScriptStopped when a stop is requested for the calling thread's run.
    void AtPage();

private:
    std::chrono::steady_clock::time_point next_{};  // the first page always asks
};

}  // namespace qv::report

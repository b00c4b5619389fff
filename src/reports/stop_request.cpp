#include "reports/stop_request.h"

#include <memory>

#include "script/runtime.h"
#include "script/script.h"

namespace qv::report {

namespace {

// The interpreter keeps the thread's request to itself and checks it at every call a script
// makes, so the question is asked the way a script would ask it: by running a program that
// makes one call (EScriptStopped when a stop is requested). Compiled once per thread. This is
// the one place that reads the request: a direct query of the interpreter replaces it here.
void ThrowIfStopRequested() {
    thread_local std::unique_ptr<script::Script> probe;
    if (!probe) {
        auto s = std::make_unique<script::Script>();
        s->SetSource("procedure Probe; begin end;\nbegin\n  Probe;\nend.\n");
        if (!s->Compile())
            throw script::EScriptRuntime("verificação de interrupção: " + s->ErrorMsg());
        probe = std::move(s);
    }
    probe->Execute();
}

}  // namespace

void StopCheck::AtPage() {
    auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    ThrowIfStopRequested();
    next_ = now + kInterval;
}

}  // namespace qv::report

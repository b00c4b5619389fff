/*
 * Routes script output per thread. Each TThreadOutput installs itself in a thread-local slot and
 * restores the one it displaced when it goes, so outputs nest and must end in reverse order on
 * their own thread.
 */
#include "script/thread_output.h"

#include <cstdio>
#include <utility>

namespace qv::script {

namespace {

thread_local TThreadOutput* t_output = nullptr;

}  // namespace

TThreadOutput::TThreadOutput(Sink sink) : sink_(std::move(sink)), previous_(t_output) {
    t_output = this;
}

TThreadOutput::~TThreadOutput() {
    t_output = previous_;
    if (pending_.empty()) return;
    try {
        sink_(pending_);
    } catch (...) {
        // The run is over; a sink that fails now has nobody to tell.
    }
}

void TThreadOutput::Write(const std::string& text) {
    if (t_output != nullptr) {
        t_output->Append(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void TThreadOutput::Append(std::string_view text) {
    for (;;) {
        const size_t fim = text.find('\n');
        if (fim == std::string_view::npos) {
            pending_.append(text);
            return;
        }
        pending_.append(text.substr(0, fim));
        // A CR just before the LF is dropped: "a\r\nb" hands "a" to the sink and keeps "b"
        // pending.
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        std::string linha = std::move(pending_);
        pending_.clear();
        sink_(linha);
        text.remove_prefix(fim + 1);
    }
}

}  // namespace qv::script

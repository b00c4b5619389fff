#include "service/thread_generic.h"

#include <unistd.h>

#include <chrono>
#include <deque>
#include <future>

namespace qv {
namespace {

// The process's first thread: static initialisation runs on it.
const std::thread::id kMainThreadId = std::this_thread::get_id();

struct PostedCall {
    const std::function<void()>* fn;
    std::exception_ptr error;
    bool done = false;
};

struct MainQueue {
    std::mutex mutex;
    std::condition_variable posted;    // main thread: a call arrived or a thread ended
    std::condition_variable finished;  // posters: their call has run
    std::deque<PostedCall*> calls;
};

// Never destroyed: a self-freeing thread may still signal its end while the process exits.
MainQueue& Queue() {
    static MainQueue* queue = new MainQueue;
    return *queue;
}

// Runs the posted calls; the queue's mutex is held on entry and on return.
void RunPosted(std::unique_lock<std::mutex>& lock) {
    MainQueue& q = Queue();
    while (!q.calls.empty()) {
        PostedCall* call = q.calls.front();
        q.calls.pop_front();
        lock.unlock();
        try {
            (*call->fn)();
        } catch (...) { call->error = std::current_exception(); }
        lock.lock();
        call->done = true;
        q.finished.notify_all();
    }
}

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == kMainThreadId; }

void Synchronize(const std::function<void()>& fn) {
    if (IsMainThread()) {
        fn();
        return;
    }
    MainQueue& q = Queue();
    PostedCall call{&fn, nullptr, false};
    std::unique_lock<std::mutex> lock(q.mutex);
    q.calls.push_back(&call);
    q.posted.notify_all();
    q.finished.wait(lock, [&] { return call.done; });
    if (call.error) std::rethrow_exception(call.error);
}

void TThreadCompletion::Wait() const {
    if (IsMainThread()) {
        MainQueue& q = Queue();
        std::unique_lock<std::mutex> lock(q.mutex);
        for (;;) {
            RunPosted(lock);
            if (Done()) return;
            q.posted.wait(lock, [&] { return Done() || !q.calls.empty(); });
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return Done(); });
}

bool TThreadCompletion::WaitFor(std::chrono::milliseconds limite) const {
    const auto fim = std::chrono::steady_clock::now() + limite;
    if (IsMainThread()) {
        MainQueue& q = Queue();
        std::unique_lock<std::mutex> lock(q.mutex);
        for (;;) {
            RunPosted(lock);
            if (Done()) return true;
            if (!q.posted.wait_until(lock, fim, [&] { return Done() || !q.calls.empty(); }))
                return Done();
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_until(lock, fim, [&] { return Done(); });
}

void TThreadCompletion::SetDone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.store(true, std::memory_order_release);
        cv_.notify_all();
    }
    // A main thread waiting for this thread sleeps on the queue's condition.
    MainQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.notify_all();
}

TGenericThread::TGenericThread() : completion_(std::make_shared<TThreadCompletion>()) {}

TGenericThread::~TGenericThread() {
    if (thread_.joinable()) {
        SetTerminateRequest();
        thread_.join();
    }
}

void TGenericThread::Start() {
    // The body waits for the go so that a self-freeing thread is detached before it can
    // delete itself; after the go this function touches nothing of the object.
    std::promise<void> go;
    started_ = true;
    std::thread thread([this, ready = go.get_future()]() mutable {
        ready.wait();
        thread_id_.store(gettid(), std::memory_order_release);
        Run();
    });
    if (free_on_terminate_)
        thread.detach();
    else
        thread_ = std::move(thread);
    go.set_value();
}

void TGenericThread::Terminate() {
    SetTerminateRequest();
    TerminateRequested();
}

void TGenericThread::SetTerminateRequest() {
    std::lock_guard<std::mutex> lock(sleep_mutex_);
    terminated_.store(true, std::memory_order_release);
    sleep_cv_.notify_all();
}

bool TGenericThread::SleepUnlessTerminated(int ms) {
    std::unique_lock<std::mutex> lock(sleep_mutex_);
    return sleep_cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return Terminated(); });
}

void TGenericThread::Run() {
    try {
        Execute();
    } catch (...) { fatal_ = std::current_exception(); }
    if (on_terminate_) {
        try {
            Synchronize([this] { on_terminate_(*this); });
        } catch (...) {
            // A failing notification must not keep the thread from ending.
        }
    }
    std::shared_ptr<TThreadCompletion> completion = completion_;
    if (free_on_terminate_) delete this;
    completion->SetDone();
}

}  // namespace qv

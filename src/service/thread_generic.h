#pragma once
// Threads of the service (the schedule thread and the executor threads), with what the
// platform thread class gave them: a terminate request, the system thread id, the exception
// that ended the body, a termination notification executed on the MAIN thread, and a wait
// that, called on the main thread, executes the calls other threads post to it meanwhile.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qv {

// Calls posted to the main thread. The main thread runs them while it waits in
// TGenericThread::WaitFor; a call made on the main thread itself runs at once.
bool IsMainThread();
// Runs fn on the main thread and waits for it; fn's exception is rethrown here.
void Synchronize(const std::function<void()>& fn);

// The end of a thread, observable after a self-freeing thread object is gone.
class TThreadCompletion {
public:
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Blocks until the thread has ended; on the main thread it runs posted calls meanwhile.
    void Wait() const;
    // The same for at most `limite`; whether the thread has ended.
    bool WaitFor(std::chrono::milliseconds limite) const;
    void SetDone();

private:
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
};

class TGenericThread {
public:
    TGenericThread();  // created suspended: Start() runs the body
    virtual ~TGenericThread();
    TGenericThread(const TGenericThread&) = delete;
    TGenericThread& operator=(const TGenericThread&) = delete;

    virtual const char* ClassName() const { return "TGenericThread"; }

    void Start();
    bool Started() const { return started_; }
    // Sets the terminate request, wakes SleepUnlessTerminated and calls TerminateRequested.
    // Any thread may call it while the object exists.
    void Terminate();
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    // The terminate request itself, for code of the thread's body that polls it (a script's
    // stop request).
    const std::atomic<bool>& TerminateRequest() const { return terminated_; }
    // Blocks until the body and the termination notification have ended.
    void WaitFor() const { completion_->Wait(); }
    bool Finished() const { return completion_->Done(); }
    std::shared_ptr<const TThreadCompletion> Completion() const { return completion_; }

    // System thread id (gettid) of the running thread; 0 until its body has begun.
    pid_t ThreadID() const { return thread_id_.load(std::memory_order_acquire); }
    // The exception that ended the body, if any.
    std::exception_ptr FatalException() const { return fatal_; }

    // Runs on the main thread after the body, before the thread ends.
    void SetOnTerminate(std::function<void(TGenericThread&)> handler) {
        on_terminate_ = std::move(handler);
    }
    // The object deletes itself once its thread has ended (then nobody may delete it).
    void SetFreeOnTerminate(bool value) { free_on_terminate_ = value; }

protected:
    virtual void Execute() = 0;
    // Runs on the thread that called Terminate, after the request is set: what a body blocked
    // outside its own polling needs to notice it (a running query cancelled). Never called from
    // this class's destructor.
    virtual void TerminateRequested() {}
    // Sleeps up to ms milliseconds; returns early, with true, when termination is requested.
    bool SleepUnlessTerminated(int ms);

private:
    void Run();
    void SetTerminateRequest();

    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<pid_t> thread_id_{0};
    std::exception_ptr fatal_;
    std::function<void(TGenericThread&)> on_terminate_;
    bool free_on_terminate_ = false;
    bool started_ = false;
    std::shared_ptr<TThreadCompletion> completion_;
    std::mutex sleep_mutex_;
    std::condition_variable sleep_cv_;
};

}  // namespace qv

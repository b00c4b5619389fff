/*
 * Checks TGenericThread through Corpo, which runs a supplied function as Execute and exposes
 * SleepUnlessTerminated as Dormir. The tests show three things. The OnTerminate notification runs
 * on the main thread inside WaitFor while the thread still counts as unfinished. A self-freeing
 * thread can be awaited through its Completion from another thread. Terminate cuts a long sleep
 * short.
 */
#include "service/thread_generic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace qv {
namespace {

class Corpo : public TGenericThread {
public:
    explicit Corpo(std::function<void(Corpo&)> corpo) : corpo_(std::move(corpo)) {}
    bool Dormir(int ms) { return SleepUnlessTerminated(ms); }

protected:
    void Execute() override { corpo_(*this); }

private:
    std::function<void(Corpo&)> corpo_;
};

TEST(TGenericThread, TerminationNotificationRunsOnMainThreadDuringWait) {
    pid_t main_tid = gettid(), visto_tid = 0, thread_tid = 0;
    bool no_main = false;
    // The exception leaves Execute and is expected to be kept as FatalException, for the test to
    // rethrow afterwards.
    Corpo t([](Corpo&) { throw std::runtime_error("falhou"); });
    t.SetOnTerminate([&](TGenericThread& sender) {
        no_main = IsMainThread();
        visto_tid = gettid();
        thread_tid = sender.ThreadID();
        EXPECT_FALSE(sender.Finished());  // still alive while its notification runs
    });
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(no_main);
    EXPECT_EQ(visto_tid, main_tid);
    EXPECT_NE(thread_tid, main_tid);
    ASSERT_TRUE(t.FatalException());
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), std::runtime_error);
}

TEST(TGenericThread, SelfFreeingThreadCanBeAwaitedFromAnotherThread) {
    // An outer thread waits for a self-freeing inner one (as the schedule thread waits for
    // an executor at shutdown) while the main thread services the inner one's notification.
    std::atomic<int> avisos{0};
    Corpo externo([&](Corpo&) {
        // Not deleted here: once FreeOnTerminate is set, the thread disposes of itself, so after
        // Start only the Completion handle is used.
        auto* interno = new Corpo([](Corpo& self) { self.Dormir(30); });
        interno->SetFreeOnTerminate(true);
        interno->SetOnTerminate([&](TGenericThread&) { ++avisos; });
        // Taken before Start, since interno may already be gone once its run ends.
        auto fim = interno->Completion();
        interno->Start();
        fim->Wait();
        EXPECT_EQ(avisos.load(), 1);
    });
    externo.Start();
    externo.WaitFor();
    EXPECT_EQ(avisos.load(), 1);
}

TEST(TGenericThread, TerminateWakesSleep) {
    // Unless Terminate wakes Dormir, this loop sleeps a full minute before it checks Terminated
    // again.
    Corpo t([](Corpo& self) {
        while (!self.Terminated()) self.Dormir(60000);
    });
    t.Start();
    t.Terminate();
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
}

}  // namespace
}  // namespace qv

// A host's request to stop a run that would not end by itself: checked where the step limit is,
// not catchable by the script, and heard by Sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "script/runtime.h"
#include "script/script.h"

namespace qv::script::test {
namespace {

using namespace std::chrono_literals;

TEST(StopRequest, EndsEndlessLoopsThroughExceptAndSleep) {
    const char* sources[] = {
        "begin while True do ; end.",
        // the script's own handler neither sees the request nor keeps the loop going
        "var i: Integer; begin while True do try Inc(i) except WriteLn('pego') end; end.",
        "begin try while True do Sleep(10000) finally WriteLn('finally') end; end.",
        "procedure P; begin P; end; begin while True do try P except end; end.",
    };
    for (const char* src : sources) {
        std::atomic<bool> parar{false};
        std::string out, erro;
        std::thread run([&] {
            SetThreadStopRequest(&parar);
            Script s;
            s.SetOutput([&](const std::string& t) { out += t; });
            s.SetSource(src);
            ASSERT_TRUE(s.Compile()) << s.ErrorMsg();
            try {
                s.Execute();
            } catch (const EScriptStopped& e) { erro = e.what(); } catch (const std::exception& e) {
                erro = std::string("outra: ") + e.what();
            }
            SetThreadStopRequest(nullptr);
        });
        std::this_thread::sleep_for(50ms);
        const auto pedido = std::chrono::steady_clock::now();
        parar = true;
        run.join();
        EXPECT_LT(std::chrono::steady_clock::now() - pedido, 1s) << src;
        EXPECT_EQ(erro, "Execução interrompida a pedido") << src;
        EXPECT_EQ(out.find("pego"), std::string::npos) << src;
        if (std::string(src).find("finally") != std::string::npos) { EXPECT_EQ(out, "finally\n"); }
    }
}

TEST(StopRequest, RunWithoutARequestStillSleeps) {
    std::atomic<bool> parar{false};
    SetThreadStopRequest(&parar);
    Script s;
    s.SetSource("begin Sleep(120); end.");
    ASSERT_TRUE(s.Compile());
    const auto inicio = std::chrono::steady_clock::now();
    s.Execute();
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, 120ms);
    SetThreadStopRequest(nullptr);
}

}  // namespace
}  // namespace qv::script::test

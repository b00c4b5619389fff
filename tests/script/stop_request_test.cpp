// A host's request to stop a run: raised at the next statement and at every one after it, not
// catchable by the script, heard by Sleep; finally blocks on the way out still run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "script/runtime.h"
#include "script/script.h"
#include "support/temp_dir.h"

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

// A run whose thread has a stop flag, with two host routines that block until the stop is
// requested, as a long query does: Esperar then fails (the query was cancelled), Longa returns.
struct StoppedRun {
    std::string out, erro, pos;
};

StoppedRun RunUntilStopped(const std::string& source) {
    std::atomic<bool> parar{false}, esperando{false};
    StoppedRun r;
    std::thread run([&] {
        struct Fim {  // a run that never reached a routine does not keep the test waiting
            std::atomic<bool>& esperando;
            ~Fim() { esperando = true; }
        } fim{esperando};
        SetThreadStopRequest(&parar);
        auto bloqueia = [&] {
            esperando = true;
            while (!parar) std::this_thread::sleep_for(1ms);
        };
        Script s;
        s.SetOutput([&](const std::string& t) { r.out += t; });
        s.AddMethod(
            "procedure Esperar",
            [&](uint64_t, const std::string&, const std::string&, std::vector<Value>&) -> Value {
                bloqueia();
                throw qv::Exception("Consulta cancelada");
            });
        s.AddMethod("function Longa: Integer",
                    [&](uint64_t, const std::string&, const std::string&, std::vector<Value>&) {
                        bloqueia();
                        return Value::Int(42);
                    });
        s.SetSource(source);
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg();
        try {
            s.Execute();
        } catch (const EScriptStopped& e) { r.erro = e.what(); } catch (const std::exception& e) {
            r.erro = std::string("outra: ") + e.what();
        }
        r.pos = s.ErrorPos();
        SetThreadStopRequest(nullptr);
    });
    while (!esperando) std::this_thread::sleep_for(1ms);
    parar = true;
    run.join();
    return r;
}

TEST(StopRequest, RaisesAtTheNextStatementAndAgainAfterTheScriptCatchesIt) {
    struct Case {
        const char* source;
        const char* out;  // what runs before the stop takes effect
        const char* pos;  // the statement where it does
    } cases[] = {
        // a plain statement after a long routine
        {"var x, y: Integer;\nbegin\n  x := Longa;\n  y := x;\n  WriteLn('fim');\nend.", "", "4:3"},
        // what the stop became inside a routine, caught by the script: its handler's first
        // statement stops it, and so does the statement after an empty handler
        {"var i: Integer;\nbegin\n  try Esperar; except\n    i := 1; end;\n  WriteLn('fim');\nend.",
         "", "4:5"},
        {"var i: Integer;\nbegin\n  try Esperar except end;\n  i := 1;\n  WriteLn('fim');\nend.",
         "", "4:3"},
        // caught in a loop, then plain statements
        {"var i, k: Integer;\nbegin\n  for k := 1 to 1 do try Esperar except end;\n  i := 1;\n"
         "  WriteLn('fim');\nend.",
         "", "4:3"},
        // finally blocks on the way out still run their statements
        {"var i: Integer;\nbegin\n  try\n    i := Longa;\n  finally\n    WriteLn('finally');\n"
         "    try i := 2 finally WriteLn('dentro') end;\n  end;\n  WriteLn('fim');\nend.",
         "finally\ndentro\n", "3:3"},
        {"begin\n  try\n    try Esperar finally WriteLn('finally') end;\n  except\n"
         "    WriteLn('pego');\n  end;\n  WriteLn('fim');\nend.",
         "finally\n", "5:5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        StoppedRun r = RunUntilStopped(c.source);
        EXPECT_EQ(r.erro, "Execução interrompida a pedido");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.pos, c.pos);
    }
}

TEST(StopRequest, LayersAboveAskWithoutAFlagSet) {
    SetThreadStopRequest(nullptr);
    EXPECT_EQ(ThreadStopRequest(), nullptr);
    EXPECT_FALSE(StopRequested());
    EXPECT_NO_THROW(CheckStopRequest());
    std::atomic<bool> parar{true};
    SetThreadStopRequest(&parar);
    EXPECT_EQ(ThreadStopRequest(), &parar);
    EXPECT_TRUE(StopRequested());
    EXPECT_THROW(CheckStopRequest(), EScriptStopped);
    SetThreadStopRequest(nullptr);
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

// The service and the tools run every program with a stop flag: that alone must leave the
// file system routines working, as a step limit does not.
TEST(StopRequest, RunWithAFlagStillReachesTheFileSystem) {
    qv::test::TempDir dir;
    std::atomic<bool> parar{false};
    SetThreadStopRequest(&parar);
    Script s;
    std::string out;
    s.SetOutput([&](const std::string& t) { out += t; });
    s.SetSource("begin WriteLn(ForceDirectories('" + dir.file("a/b") + "'), ' ', CreateDir('" +
                dir.file("c") + "'), ' ', RemoveDir('" + dir.file("c") + "')); end.");
    ASSERT_TRUE(s.Compile()) << s.ErrorMsg();
    s.Execute();
    SetThreadStopRequest(nullptr);
    EXPECT_EQ(out, "TRUE TRUE TRUE\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b"));
}

}  // namespace
}  // namespace qv::script::test

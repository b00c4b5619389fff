#pragma once
// The state of one run: the value stack, the global slots, the objects the script holds and
// the exception being handled.
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/console_input.h"
#include "script/runtime.h"

namespace qv::script {

struct Program;

class Exec;
// The slots of one running routine (or of the main program, whose slots are the globals).
// Nodes index `v` with slot numbers the compiler gave them; debug builds carry the slot count
// so every such index is checked (Holds), release builds carry nothing.
struct Frame {
    Value* v;
    Frame* up;  // frame of the enclosing routine (nested routines)
    Exec* x;
#ifndef NDEBUG
    int slots = -1;  // -1: not known
    bool Holds(int slot) const { return slot >= 0 && (slots < 0 || slot < slots); }
#endif
};

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

// How much native stack nested work may use below the frame where it started: the recursion of
// a run's calls, the compiler's recursion. Three quarters of what the thread has left there, so
// host callbacks, error handling and the bounded nesting of one statement still find room, and
// never more than kMaxBytes. The frame address is used because sanitizers never move it off the
// real stack.
struct StackBound {
    static constexpr size_t kMaxBytes = size_t{3} << 20;
    uintptr_t base = 0;  // 0: no bound
    size_t budget = kMaxBytes;
    // A bound starting at the caller's frame, with the budget the calling thread's stack allows.
    [[gnu::noinline]] static StackBound Here();
    bool Exhausted() const {
        auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        return base && here < base && base - here > budget;
    }
};

class Exec {
public:
    static constexpr size_t kStackSlots = 1 << 16;
    static constexpr int kMaxDepth = 2000;

    Exec();
    ~Exec();
    Exec(const Exec&) = delete;
    Exec& operator=(const Exec&) = delete;

    Value* globals = nullptr;
#ifndef NDEBUG
    size_t globalCount = 0;  // debug builds check global slot numbers against it
#endif
    Value* stack;
    size_t sp = 0;
    int depth = 0;
    // Position of the innermost statement an error is leaving: statements do not record where
    // the run is; the error records it as it unwinds (RunChild), once (errorPlaced).
    int line = 0, col = 0;
    bool errorPlaced = false;
    // Remaining loop iterations and calls when the host set a limit (negative: no limit). A run
    // with a stop request counts from the largest value, so that Step() is reached.
    int64_t steps = -1;
    // The host limited the run's steps (a fuzzer, a test of hostile programs): such a run also
    // leaves the file system alone and does not sleep. A stop request alone limits nothing.
    bool stepLimited = false;
    // Set by another thread when the host wants the run to stop (nullptr: no request possible).
    // Once set it stays set: every statement from then on raises EScriptStopped, so a script
    // that catches what the stop became (a host routine's error) cannot run on.
    const std::atomic<bool>* stop = nullptr;
    bool StopRequested() const { return stop && stop->load(std::memory_order_relaxed); }
    // Finally blocks being run while a stop leaves the run: their statements run (loops and
    // calls in them still stop), so they can let go of what the script holds.
    int stopGrace = 0;
    // The one flag every statement reads before it runs (Mark): the host's stop request, a
    // flag always raised while the host's line event must see every statement, or a flag
    // never raised. Set by Watch() once stop and the line event are known.
    const std::atomic<bool>* attention = &kNeverRaised;
    void Watch() { attention = traceLines ? &kAlwaysRaised : stop ? stop : &kNeverRaised; }
    // What a statement does when its flag is raised: the stop, then the line event.
    [[gnu::cold]] void Attend(int line, int col);
    // The native stack the run's recursion may use, from where the run started.
    StackBound stackBound;
    bool StackExhausted() const { return stackBound.Exhausted(); }
    void Step() {
        if (StopRequested()) throw EScriptStopped(kStopMessage);
        if (steps >= 0 && --steps < 0) throw EScriptRuntime("Limite de execução excedido");
    }

    std::function<void(const std::string&)> write;  // Write/WriteLn
    std::function<void(int line, int col)> onRunLine;
    bool traceLines = false;                         // onRunLine is set
    std::function<void(ObjRef*)> releaseHostObject;  // host objects the script owns
    std::vector<std::exception_ptr> handling;        // exceptions in except blocks
    InputCursor input;                               // Read and ReadLn
    int ioResult = 0;  // the last I/O error not yet reported (IOResult, text_file_nodes.h)

    // Blocks of records and static arrays that references of the running statements and calls
    // point into, innermost last (see ArrRep). PinScope lets them go.
    std::vector<ArrRep*> pinned;
    void Pin(ArrRep* r) {
        r->pins++;
        r->rc++;
        pinned.push_back(r);
    }
    void UnpinTo(size_t mark) {
        while (pinned.size() > mark) {
            ArrRep* r = pinned.back();
            pinned.pop_back();
            r->pins--;
            if (--r->rc == 0) FreeRep(r);
        }
    }

    // Objects.
    ObjRef* NewNative(const ClassDecl* cls);  // runs the class factory
    ObjRef* Adopt(const ClassDecl* cls, std::unique_ptr<NativeObject> native);
    // Object of a handle the host gave; `owned` when the script is to free it.
    ObjRef* FromHandle(const ClassDecl* cls, uint64_t handle, bool owned);
    void Free(ObjRef* o);
    void ReleaseAll();

    // The exception object for an error raised outside the script.
    ObjRef* ExceptionFor(const std::exception& e, std::exception_ptr origin);
    ObjRef* NewException(const std::string& className, const std::string& message,
                         std::exception_ptr origin);
    const ClassDecl* FindClass(const std::string& lowerName) const;
    std::function<const ClassDecl*(const std::string&)> classLookup;

private:
    static const std::atomic<bool> kNeverRaised, kAlwaysRaised;
    struct FreeStack {
        void operator()(Value* p) const { std::free(p); }
    };
    std::unique_ptr<Value, FreeStack> stackMem_;
    std::vector<std::unique_ptr<ObjRef>> objects_;
    std::unordered_map<uint64_t, ObjRef*> byHandle_;
};

// Lets go, on the way out however it is left, of the blocks pinned while it lived.
struct PinScope {
    Exec& x;
    size_t mark;
    explicit PinScope(Exec& exec) : x(exec), mark(exec.pinned.size()) {}
    ~PinScope() {
        if (x.pinned.size() > mark) x.UnpinTo(mark);
    }
    PinScope(const PinScope&) = delete;
    PinScope& operator=(const PinScope&) = delete;
};

// Native object of the expected C++ type or an error naming the class.
template <class T>
T& NativeOf(ObjRef* o) {
    if (!o) throw EAccessViolation("Objeto não atribuído (nil)");
    if (o->freed) throw EAccessViolation("Objeto já liberado");
    auto* p = dynamic_cast<T*>(o->native);
    if (!p) throw EInvalidCast("Conversão de tipo inválida");
    return *p;
}

}  // namespace qv::script

#pragma once
// The interpreter instance the host drives: declare what the script may use, compile, run,
// read variables back. One instance per run and thread; the standard library is the shared
// global unit (GlobalUnit), built once and read by every instance.
//
// Host objects travel as handles (uint64_t, 0 for nil). A host routine or method whose declared
// result is a class returns the object's handle (as an integer value); the script then holds an
// object of that class. Objects of the standard library's classes kept in C++ (TStringList,
// exceptions) are handed to the host as the address of their NativeObject; a host routine that
// returns such a class returns a `new`-allocated NativeObject's address and the script takes
// ownership of it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/value.h"

namespace qv::script {

struct ClassDecl;
struct Program;
struct HostScope;
class Exec;

using ObjectHandle = uint64_t;

// Call of a stand-alone routine (instance 0) or of a method of a declared class. For a
// constructor called on the class (TFoo.Create) the instance is 0 and the result is the new
// object's handle.
using CallEvent = std::function<Value(ObjectHandle instance, const std::string& className,
                                      const std::string& methodName, std::vector<Value>& params)>;
using GetPropEvent = std::function<Value(ObjectHandle instance, const std::string& className,
                                         const std::string& propName)>;
using SetPropEvent = std::function<void(ObjectHandle instance, const std::string& className,
                                        const std::string& propName, const Value& value)>;

class HostClass {
public:
    HostClass& AddProperty(const std::string& name, const std::string& typeName, GetPropEvent get,
                           SetPropEvent set);
    // "Fields[Index: Integer]: TField": a read calls `get` with the index values as params, a
    // write calls `set` with the index values and then the new value (either may be empty).
    // The default property is also what `Obj[X]` reaches.
    HostClass& AddIndexedProperty(const std::string& declaration, CallEvent get, CallEvent set,
                                  bool isDefault = false);
    // "procedure Open", "function FieldByName(const Name: string): TField",
    // "constructor Create(AOwner: TObject)".
    HostClass& AddMethod(const std::string& declaration, CallEvent call);

private:
    friend class Script;
    struct Prop {
        std::string name, type;
        GetPropEvent get;
        SetPropEvent set;
    };
    struct IndexedProp {
        std::string declaration;
        CallEvent get, set;
        bool isDefault;
    };
    struct Method {
        std::string declaration;
        CallEvent call;
    };
    std::string name_, parent_;
    std::vector<Prop> props_;
    std::vector<IndexedProp> indexedProps_;
    std::vector<Method> methods_;
};

// The stop request of the runs on a thread, set by whoever may stop them (the executor thread
// on a time limit or at shutdown): runs started on the calling thread from now on stop once
// *flag is true, with EScriptStopped ("Execução interrompida a pedido"), at their next
// statement, whatever it is; Sleep wakes up for it. The stop stays in force: a script that
// catches what it became (a host routine's error) gets it again at its next statement.
// Finally blocks still run on the way out; loops and calls inside them stop. nullptr clears
// the request. The flag must outlive those runs.
void SetThreadStopRequest(const std::atomic<bool>* flag);
// For work that runs no statements while a script waits on it (a query, a report's pages):
// the calling thread's flag (nullptr: none set), to watch from another thread and cancel the
// wait; whether it is raised; and EScriptStopped when it is, to give up with.
const std::atomic<bool>* ThreadStopRequest();
bool StopRequested();
void CheckStopRequest();

class Script {
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Forgets the program and every declaration.
    void Clear();
    void SetSource(std::string source);  // the program text (UTF-8)
    void AddLine(const std::string& line);

    void AddConst(const std::string& name, const std::string& typeName, const Value& value);
    void AddVariable(const std::string& name, const std::string& typeName, const Value& value);
    // "TFieldType", "ftUnknown, ftString, ftInteger": read-only integer constants from 0.
    void AddEnum(const std::string& typeName, const std::string& names);
    void AddMethod(const std::string& declaration, CallEvent call);
    HostClass& AddClass(const std::string& name, const std::string& parentName);
    void AddObject(const std::string& name, ObjectHandle object, const std::string& className);

    // Compiles; on failure ErrorMsg and ErrorPos ("line:column") tell why and where.
    bool Compile();
    const std::string& ErrorMsg() const { return errorMsg_; }
    const std::string& ErrorPos() const { return errorPos_; }
    int ErrorLine() const { return errorLine_; }
    int ErrorCol() const { return errorCol_; }

    // Runs the compiled program (compiling first when needed). An error the script does not
    // handle leaves as an exception: a host error unchanged, a script error as ScriptError.
    // Objects the script created and did not free are released when the run ends.
    void Execute();
    // Value of a variable declared with AddVariable (after the run: its last value).
    Value Variable(const std::string& name) const;

    // Where Write/WriteLn go (default: the thread's output, see thread_output.h).
    void SetOutput(std::function<void(const std::string&)> write);
    void SetOnRunLine(std::function<void(int line, int col)> onRunLine);
    // Stops a run after this many loop iterations and calls (0: no limit), with a script error.
    void SetStepLimit(uint64_t steps) { stepLimit_ = steps; }
    // When set (before Compile), the values a host routine or method leaves in its var and out
    // parameters go back into the script's variables; an object handed out that way belongs
    // to the script. Off by default: the host's changes to params stay with the host.
    void SetCopyBackVarParams(bool on) { copyBack_ = on; }
    // The compiler's fast path (operand-specialised nodes, same results); on unless the
    // environment variable QV_SCRIPT_FAST_PATH is "0". Takes effect at the next Compile.
    void SetFastPath(bool on) { fastPath_ = on; }
    // Called for each host object the script owned (constructed, or returned by a routine) and
    // freed or forgot.
    void SetObjectReleaser(std::function<void(ObjectHandle, const std::string& className)> release);

private:
    struct Decls;
    std::unique_ptr<Decls> decls_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<HostScope> host_;
    std::vector<Value> lastGlobals_;
    std::string source_;
    std::string errorMsg_, errorPos_;
    int errorLine_ = 0, errorCol_ = 0;
    uint64_t stepLimit_ = 0;
    bool copyBack_ = false;
    bool fastPath_;
    std::function<void(const std::string&)> write_;
    std::function<void(int, int)> onRunLine_;
    std::function<void(ObjectHandle, const std::string&)> release_;
};

}  // namespace qv::script

/*
 * Evaluates the text-file routines and Write/WriteLn to a file. Each node finds the TextFileData
 * that a file variable holds through FileOf, then runs the operation through RunIo. Through RunIo
 * a pending error number skips the operation, and the checking mode decides whether to raise or to
 * leave the number for IOResult. AssignFile alone runs outside RunIo.
 */
#include "script/text_file_nodes.h"

#include "script/write_format.h"

namespace qv::script {

TextFileData* FileOf(Frame& f, Expr& file) {
    Value* p = file.Ref(f);
    // Follows one level of reference (a var parameter) to the variable. No object, a freed one, or
    // an object of another native class yields nullptr.
    if (!p) return nullptr;
    if (p->kind() == VK::Ref) p = p->p();
    const Value& v = *p;
    if (v.kind() != VK::Obj || !v.o() || v.o()->freed) return nullptr;
    return dynamic_cast<TextFileData*>(v.o()->native);
}

bool TextFileOpExpr::Query(InputCursor& in) const {
    switch (op) {
        case TextFileOp::Eof: return CursorAtEof(in);
        case TextFileOp::Eoln: return CursorAtEoln(in);
        case TextFileOp::SeekEof: return CursorSeekEof(in);
        default: return CursorSeekEoln(in);
    }
}

Value TextFileOpExpr::Eval(Frame& f) {
    Exec& x = *f.x;
    // IOResult reads and clears the recorded number, so a second call in a row returns 0.
    if (op == TextFileOp::IOResult) {
        int code = x.ioResult;
        x.ioResult = 0;
        return Value::Int(code);
    }
    if (op == TextFileOp::Assign) {
        std::string n = name->Eval(f).AsString();
        Value* p = file->Ref(f);
        if (p->kind() == VK::Ref) p = p->p();
        TextFileData* tf = FileOf(f, *file);
        if (!tf) {
            // The first assignment of a variable creates its file object of class cls and stores
            // it in the variable; later assignments reuse that object.
            ObjRef* o = x.NewNative(cls);
            *p = Value::Obj(o);
            tf = &NativeOf<TextFileData>(o);
        }
        tf->Assign(n);  // names the file even while an error waits for IOResult
        return Value();
    }
    bool query = op == TextFileOp::Eof || op == TextFileOp::Eoln || op == TextFileOp::SeekEof ||
                 op == TextFileOp::SeekEoln;
    if (!file) return Value::Bool(Query(x.input));  // the console's input
    TextFileData* tf = FileOf(f, *file);
    std::string newName = name ? name->Eval(f).AsString() : std::string();
    bool result = true;  // Eof of a file that failed reads as its end
    RunIo(x, check, [&]() -> int {
        // With no file object, Close and the queries report 103 (not open) and the other
        // operations report 102 (not assigned).
        if (!tf) return op == TextFileOp::Close || query ? 103 : 102;
        switch (op) {
            case TextFileOp::Reset: return tf->Reset();
            case TextFileOp::Rewrite: return tf->Rewrite();
            case TextFileOp::Append: return tf->Append();
            case TextFileOp::Close: return tf->Close();
            case TextFileOp::Flush: return tf->Flush();
            case TextFileOp::Erase: return tf->Erase();
            case TextFileOp::Rename: return tf->Rename(newName);
            default: break;
        }
        // Only Eof, Eoln, SeekEof and SeekEoln reach this point, and they read the cursor only
        // once CheckInput finds the file open for input.
        if (int code = tf->CheckInput()) return code;
        result = Query(tf->cursor);
        return 0;
    });
    return query ? Value::Bool(result) : Value();
}

Value TextWriteExpr::Eval(Frame& f) {
    TextFileData* tf = FileOf(f, *file);
    std::string out;
    for (auto& a : args) out += static_cast<WriteFieldExpr*>(a.get())->Text(f);
    RunIo(*f.x, check, [&] { return tf ? tf->Write(out, newline) : 103; });
    return Value();
}

}  // namespace qv::script

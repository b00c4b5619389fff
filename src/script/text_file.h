#pragma once
// Pascal's text files (TextFile, Text): a file variable holds an object of the class TextFile
// that owns its open file, so nothing is shared between runs or threads. Files are written as
// the system's other text files are, in Windows-1252 with CR LF line ends; they are read from
// Windows-1252 (or UTF-8 after a byte-order mark) with CR LF, LF or CR line ends. Paths follow
// the file routines' policy: '\' becomes '/'.
//
// A file left open is flushed and closed when its object goes, at the end of the run, so no
// line written is lost.
#include <cstdio>
#include <string>

#include "platform/exception.h"
#include "script/console_input.h"
#include "script/runtime.h"

namespace qv::script {

// An I/O error with the platform's number: 2 file not found, 3 path not found, 5 access
// denied, 100 read past the end, 102 file not assigned, 103 file not open, 104 not open for
// input, 105 not open for output, 106 invalid numeric input, 183 a rename onto an existing
// file. Scripts see it as EInOutError, its number as ErrorCode.
class EInOutCode : public qv::EInOutError {
public:
    EInOutCode(int code, const std::string& message) : EInOutError(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};
// The message of an I/O error number, in the system's Portuguese.
std::string IoErrorMessage(int code);

// The class of file variables ("TextFile"); true for a type of it.
bool IsTextFileType(const Type* t);

class TextFileData : public NativeObject {
public:
    enum class Mode { Closed, Input, Output };
    TextFileData() = default;
    TextFileData(const TextFileData&) = delete;
    TextFileData& operator=(const TextFileData&) = delete;
    ~TextFileData() override;

    // Names the file (an open one is closed first).
    void Assign(const std::string& name);
    // Each returns 0 or an I/O error number; none throws.
    int Reset();
    int Rewrite();
    int Append();
    int Close();
    int Flush();
    int Erase();
    int Rename(const std::string& newName);
    // Text as Write produces it (UTF-8), stored in Windows-1252; `newline` ends the line.
    int Write(const std::string& text, bool newline);
    // 103 or 104 when the file cannot be read now.
    int CheckInput() const;

    InputCursor cursor;  // Read and ReadLn take from here

private:
    bool ReadLine(std::string& line);
    int OpenFor(Mode mode, const char* fopenMode);
    std::string name_;
    Mode mode_ = Mode::Closed;
    FILE* file_ = nullptr;
    bool utf8_ = false;  // the input began with a UTF-8 byte-order mark
};

// End of input and of line as Pascal's Eof and Eoln see a text: the current line's break is
// a character still to be read.
bool CursorAtEof(InputCursor& in);
bool CursorAtEoln(InputCursor& in);
// The same after skipping blanks (and, for SeekEof, line breaks).
bool CursorSeekEof(InputCursor& in);
bool CursorSeekEoln(InputCursor& in);

}  // namespace qv::script

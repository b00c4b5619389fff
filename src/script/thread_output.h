#pragma once
// Where Write, WriteLn and ShowMessage of the scripts run on a thread go when their instance
// has no output of its own (Script::SetOutput): while a TThreadOutput lives on the thread, to
// its sink, one call per complete line; otherwise to standard output, as the command line
// wants. The service puts one around each program run so that a program's progress reaches
// the log as records of the thread that ran it.
//
//   script::TThreadOutput saida([&](std::string_view linha) { log.Escrever(..., linha); });
#include <functional>
#include <string>
#include <string_view>

namespace qv::script {

class TThreadOutput {
public:
    using Sink = std::function<void(std::string_view line)>;

    explicit TThreadOutput(Sink sink);
    // Hands a last line the script left unfinished (Write without WriteLn) to the sink, then
    // gives the thread its previous output back.
    ~TThreadOutput();
    TThreadOutput(const TThreadOutput&) = delete;
    TThreadOutput& operator=(const TThreadOutput&) = delete;

    // Script text as Write produces it: split into lines at line feeds (a carriage return
    // before the line feed is not part of the line); a line is handed over once it ends.
    // With no TThreadOutput on this thread the text goes to standard output unchanged.
    static void Write(const std::string& text);

private:
    void Append(std::string_view text);

    Sink sink_;
    std::string pending_;
    TThreadOutput* previous_;
};

}  // namespace qv::script

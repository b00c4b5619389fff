#pragma once
// Runs a script as the service runs an autonomous program: the library's routines registered
// in their start-up order, the run's messages captured, the thread's factory on `conexao`.
#include <string>
#include <vector>

namespace qv {
class TSQLConnection;
}

namespace qv::test {

struct ExecucaoScript {
    std::string saida;             // what the script wrote with Write/WriteLn
    std::vector<std::string> log;  // what the run logged (messages, notices)
    std::string erro;              // the message of an error that ended the run, or ""
    bool compilou = true;
};

ExecucaoScript RodarPA(const std::string& fonte, TSQLConnection* conexao = nullptr);
// The same script as a report script: only the routines offered to reports.
ExecucaoScript RodarRelatorio(const std::string& fonte);

// `texto` with every occurrence of `de` replaced by `para`.
std::string Trocar(std::string texto, const std::string& de, const std::string& para);

}  // namespace qv::test

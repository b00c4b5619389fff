// quorvanescript: runs or checks script files outside the service, with what an autonomous
// program sees: the dataset and query classes, the report parameter classes, the field types
// and the routine library.
//   quorvanescript run FILE [-pathdb PATH -userdb USER -passdb PASS]
//   quorvanescript check FILE...
// Exit codes: 0 done, 1 the script does not compile (or cannot be read, or the database cannot
// be opened), 2 the script failed while running, 64 bad command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/finish_program.h"
#include "db/sql_connection.h"
#include "platform/encoding.h"
#include "routines/rotinas_inicializacao.h"
#include "script/console_input.h"
#include "scripthost/inicializacao.h"
#include "scripthost/programa_autonomo.h"

namespace {

bool ReadSource(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    if (out.size() >= 3 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
    out = qv::AnyToUtf8(out);
    return true;
}

int Usage() {
    std::cerr << "Uso: quorvanescript run ARQUIVO [-pathdb CAMINHO -userdb USUARIO -passdb SENHA]\n"
                 "     quorvanescript check ARQUIVO...\n";
    return 64;
}

// "message\r\nLinha: 3:5" -> "3:5: message" (compile and run-time errors), printed after
// "file:"; a message without a place -> " message"
std::string CompileError(const std::string& mensagem) {
    const std::string marca = "\r\nLinha: ";
    size_t p = mensagem.rfind(marca);
    if (p == std::string::npos) return " " + mensagem;
    return mensagem.substr(p + marca.size()) + ": " + mensagem.substr(0, p);
}

struct Registros {
    Registros() { qv::RegistrarInicializacao(qv::RegistrarRotinasBiblioteca); }
    ~Registros() { qv::FinalizarRegistros(); }
    Registros(const Registros&) = delete;
    Registros& operator=(const Registros&) = delete;
};

bool Check(const std::string& path) {
    std::string src;
    if (!ReadSource(path, src)) {
        std::cerr << path << ": não foi possível ler o arquivo\n";
        return false;
    }
    qv::TQor_ProgramaAutonomo_Container c;
    c.SetCodigo_Fonte(src);
    try {
        qv::TQor_ProgramaAutonomoCompiladorUtils().Compilar(&c);
    } catch (const std::exception& e) {
        std::cerr << path << ": " << e.what() << "\n";
        return false;
    }
    if (!c.CompiladorCompilacao()->CompilacaoSucesso()) {
        std::cerr << path << ":" << CompileError(c.CompiladorCompilacao()->CompilacaoMsgErro())
                  << "\n";
        return false;
    }
    return true;
}

int Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const Registros registros;
    if (args[0] == "check") {
        if (args.size() < 2) return Usage();
        bool ok = true;
        for (size_t i = 1; i < args.size(); ++i) ok = Check(args[i]) && ok;
        return ok ? 0 : 1;
    }
    if (args[0] != "run" || args.size() < 2) return Usage();
    std::string pathdb, userdb, passdb;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Usage();
        if (args[i] == "-pathdb")
            pathdb = args[i + 1];
        else if (args[i] == "-userdb")
            userdb = args[i + 1];
        else if (args[i] == "-passdb")
            passdb = args[i + 1];
        else
            return Usage();
    }
    std::string src;
    if (!ReadSource(args[1], src)) {
        std::cerr << args[1] << ": não foi possível ler o arquivo\n";
        return 1;
    }

    std::unique_ptr<qv::TSQLConnection> conexao;
    if (!pathdb.empty()) {
        conexao = std::make_unique<qv::TSQLConnection>();
        conexao->Params = {"DataBase=" + pathdb, "User_Name=" + userdb, "Password=" + passdb};
        try {
            conexao->Open();
        } catch (const std::exception& e) {
            std::cerr << pathdb << ": " << e.what() << "\n";
            return 1;
        }
    }

    // ReadLn reads the standard input (the service's programs have none)
    qv::script::SetConsoleInput(
        [](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); });
    qv::TQor_ProgramaAutonomo_Container c;
    c.SetCodigo_Fonte(src);
    c.SetConexaoBanco(conexao.get());
    try {
        qv::TQor_ProgramaAutonomoCompiladorUtils().Executar(&c, true);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::cerr << args[1] << ":" << CompileError(e.what()) << "\n";
        return 2;
    }
    if (!c.CompiladorOutput()->ExecucaoSucesso()) {
        std::cerr << args[1] << ":" << CompileError(c.CompiladorOutput()->MensagemExcecao())
                  << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = Run(argc, argv);
    qv::FinishDatabaseProgram();
    return rc;
}

// quorvanescript: runs or checks script files outside the service, with what an autonomous
// program sees: the dataset and query classes, the report parameter classes, the field types
// and the routine library.
//   quorvanescript run FILE [-pathdb PATH -userdb USER [-passdb PASS]]
//   quorvanescript check FILE...
// Without -passdb (or with it empty) the password comes from QUORVANE_PASSDB or the settings
// file, as for the service; a given one is blanked in the process list.
// SIGINT (Ctrl+C) or SIGTERM stops the run at its next statement, cancelling a running query
// (its transaction is rolled back); a second one ends the program at once.
// Exit codes: 0 done, 1 the script does not compile (or cannot be read, or the database cannot
// be opened), 2 the script failed while running, 64 bad command line, 128 + signal (130
// SIGINT, 143 SIGTERM) stopped by a signal.
#include <atomic>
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
#include "script/script.h"
#include "scripthost/inicializacao.h"
#include "scripthost/programa_autonomo.h"
#include "service/configuracao_execucao.h"
#include "service/parada_por_sinal.h"
#include "service/protecao_processo.h"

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
    std::cerr << "Uso: quorvanescript run ARQUIVO [-pathdb CAMINHO -userdb USUARIO [-passdb "
                 "SENHA]]\n"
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
    const std::vector<std::string> argumentos = qv::ProtegerProcesso(argc, argv);
    // Before any thread starts: every thread inherits the blocked signals.
    qv::TParadaPorSinal parada;
    std::vector<std::string> args(argumentos.begin() + 1, argumentos.end());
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
    // Whatever ends the run, no stop may reach the connection once it closes.
    struct SemConexao {
        qv::TParadaPorSinal& parada;
        ~SemConexao() { parada.DefinirConexao(nullptr); }
    } sem_conexao{parada};
    if (!pathdb.empty()) {
        conexao = std::make_unique<qv::TSQLConnection>();
        try {
            conexao->Params = {"DataBase=" + pathdb, "User_Name=" + userdb,
                               "Password=" + qv::SenhaBanco(passdb)};
            conexao->Open();
        } catch (const std::exception& e) {
            std::cerr << pathdb << ": " << e.what() << "\n";
            return 1;
        }
        parada.DefinirConexao(conexao.get());
    }
    auto interrompido = [&](int codigo) {
        if (!parada.Pedido()) return codigo;
        std::fflush(stdout);
        std::cerr << args[1] << ": execução interrompida pelo sinal "
                  << qv::TParadaPorSinal::NomeSinal(parada.Sinal()) << "\n";
        return parada.StatusSaida();
    };

    // ReadLn reads the standard input (the service's programs have none)
    qv::script::SetConsoleInput(
        [](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); });
    qv::TQor_ProgramaAutonomo_Container c;
    c.SetCodigo_Fonte(src);
    c.SetConexaoBanco(conexao.get());
    struct PedidoDeParada {
        explicit PedidoDeParada(const std::atomic<bool>& pedido) {
            qv::script::SetThreadStopRequest(&pedido);
        }
        ~PedidoDeParada() { qv::script::SetThreadStopRequest(nullptr); }
    } pedido_de_parada(parada.Pedido());
    try {
        qv::TQor_ProgramaAutonomoCompiladorUtils().Executar(&c, true);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::cerr << args[1] << ":" << CompileError(e.what()) << "\n";
        return interrompido(2);
    }
    if (!c.CompiladorOutput()->ExecucaoSucesso()) {
        std::cerr << args[1] << ":" << CompileError(c.CompiladorOutput()->MensagemExcecao())
                  << "\n";
        return interrompido(1);
    }
    return interrompido(0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = Run(argc, argv);
    qv::FinishDatabaseProgram();
    return rc;
}

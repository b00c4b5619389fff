// quorvanereport: a report of the database by hand, outside the service.
//   quorvanereport design CODE -pathdb PATH -userdb USER [-passdb PASS] [-port N] [-param
//   NAME=VALUE]...
//       runs the report's scripts and opens its layout in the designer, served to a browser on
//       127.0.0.1 at the address printed (with its one-time access token)
//   quorvanereport pdf CODE -pathdb PATH -userdb USER [-passdb PASS] [-param NAME=VALUE]...
//   -out FILE
//       writes the report as the service's GerarPDF does
// Parameter values are written as in the ERP: dates dd/mm/yyyy, numbers with a decimal comma.
// Without -passdb (or with it empty) the password comes from QUORVANE_PASSDB or the settings
// file, as for the service; a given one is blanked in the process list.
// SIGINT (Ctrl+C) or SIGTERM closes the designer without storing anything, or stops a report
// being written (its scripts at their next statement, a running query cancelled); a second
// one ends the program at once.
// Exit codes: 0 done, 1 the report failed (or the database or the report could not be opened),
// 64 bad command line, 128 + signal (130 SIGINT, 143 SIGTERM) a report stopped by a signal.
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/factory_dao.h"
#include "db/finish_program.h"
#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "designer/servidor_designer.h"
#include "platform/format.h"
#include "platform/text.h"
#include "reports/relatorio_compilador_dao.h"
#include "reports/relatorio_dinamico_bo.h"
#include "routines/rotinas_inicializacao.h"
#include "script/script.h"
#include "scripthost/inicializacao.h"
#include "service/configuracao_execucao.h"
#include "service/parada_por_sinal.h"
#include "service/protecao_processo.h"

namespace {

// Serves the designer until the page closes it or the program is interrupted.
bool ServirDesigner(qv::TQor_RelatorioDesignerBO& designer, const std::string& codigo, int porta,
                    const std::atomic<bool>& interrompido) {
    qv::designer::DesignerServer servidor(designer);
    servidor.Bind(porta);
    std::atomic<bool> terminou{false};
    // A stop request becomes a stop of the server.
    std::thread vigia([&] {
        while (!terminou) {
            if (interrompido) {
                servidor.Stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::cout << "Designer do relatório " << codigo << ": abra no navegador deste computador\n  "
              << servidor.Url() << "\nFeche pelo botão Fechar da página.\n"
              << std::flush;
    servidor.Run();
    terminou = true;
    vigia.join();
    return servidor.Closed();
}

int Usage() {
    std::cerr << "Uso: quorvanereport design CODIGO -pathdb CAMINHO -userdb USUARIO [-passdb "
                 "SENHA] [-port PORTA] [-param NOME=VALOR]...\n"
                 "     quorvanereport pdf CODIGO -pathdb CAMINHO -userdb USUARIO [-passdb SENHA] "
                 "[-param NOME=VALOR]... -out ARQUIVO\n"
                 "Sem -passdb a senha vem de QUORVANE_PASSDB ou de [Servico] SenhaBanco do "
                 "arquivo de configuração.\n";
    return 64;
}

struct Registros {
    Registros() { qv::RegistrarInicializacao(qv::RegistrarRotinasBiblioteca); }
    ~Registros() { qv::FinalizarRegistros(); }
    Registros(const Registros&) = delete;
    Registros& operator=(const Registros&) = delete;
};

struct Linha {
    std::string comando, codigo, pathdb, userdb, passdb, saida;
    int porta = 0;
    std::vector<std::pair<std::string, std::string>> parametros;
};

bool LerLinha(const std::vector<std::string>& args, Linha& l) {
    if (args.size() < 2) return false;
    l.comando = args[0];
    l.codigo = args[1];
    if (l.comando != "design" && l.comando != "pdf") return false;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return false;
        const std::string& nome = args[i];
        const std::string& valor = args[i + 1];
        if (nome == "-pathdb")
            l.pathdb = valor;
        else if (nome == "-userdb")
            l.userdb = valor;
        else if (nome == "-passdb")
            l.passdb = valor;
        else if (nome == "-out" && l.comando == "pdf")
            l.saida = valor;
        else if (nome == "-port" && l.comando == "design") {
            int32_t porta = 0;
            if (!qv::TryStrToInt32(valor, porta) || porta < 0 || porta > 65535) return false;
            l.porta = porta;
        } else if (nome == "-param") {
            size_t igual = valor.find('=');
            if (igual == std::string::npos || igual == 0) return false;
            l.parametros.emplace_back(valor.substr(0, igual), valor.substr(igual + 1));
        } else
            return false;
    }
    if (l.pathdb.empty()) return false;
    return l.comando != "pdf" || !l.saida.empty();
}

// The value as the parameter's type keeps it; an error naming the parameter when it does not
// read as that type.
void DefinirValor(qv::TQor_ParametroDTO& p, const std::string& valor) {
    auto invalido = [&](const char* tipo) {
        return qv::TQor_ExceptionCompilador("Valor inválido para o parâmetro " + p.Parametro() +
                                            " (" + tipo + "): " + valor);
    };
    switch (p.Tipo()) {
        case qv::TTipo::tInteiro:
        case qv::TTipo::tPesquisa: {
            int32_t n = 0;
            if (!qv::TryStrToInt32(valor, n)) throw invalido("inteiro");
            p.SetAsInteger(n);
            break;
        }
        case qv::TTipo::tData: {
            qv::TDateTime d = 0;
            if (!qv::TryStrToDate(valor, d) && !qv::TryStrToDateTime(valor, d))
                throw invalido("data dd/mm/aaaa");
            p.SetAsDate(d);
            break;
        }
        case qv::TTipo::tNumerico: {
            double d = 0;
            if (!qv::TryStrToFloat(valor, d)) throw invalido("número");
            p.SetAsFloat(d);
            break;
        }
        default: p.SetAsString(valor); break;
    }
}

// The report's key and its active parameters with the values of the command line.
void CarregarRelatorio(const Linha& l, qv::TQor_ParametrosEntradaDTO& entrada) {
    qv::TQor_RelatorioCompiladorDTO relatorio;
    qv::TQor_RelatorioCompiladorBO bo;
    relatorio.SetCdRelatorio(l.codigo);
    if (!bo.BuscarPkCodigo(&relatorio))
        throw qv::TQor_ExceptionCompilador("Não foi encontrado o relatório " + l.codigo + ".");
    entrada.SetPkRelatorioDinamico(relatorio.PkRelatorio());
    std::unique_ptr<qv::TSQLQuery> q = bo.BuscarListaParametros(&relatorio);
    for (q->Open(); !q->Eof(); q->Next()) {
        auto p = std::make_unique<qv::TQor_ParametroDTO>();
        p->SetParametro(q->FieldByName("CHAVE").AsString());
        p->SetTipo(static_cast<qv::TTipo>(q->FieldByName("TIPO").AsInteger()));
        entrada.ListaParametros().push_back(std::move(p));
    }
    for (const auto& [nome, valor] : l.parametros) {
        qv::TQor_ParametroDTO* achado = nullptr;
        for (auto& p : entrada.ListaParametros())
            if (qv::SameText(p->Parametro(), nome)) {
                achado = p.get();
                break;
            }
        if (achado == nullptr)
            throw qv::TQor_ExceptionCompilador("Parâmetro não encontrado: " + nome + ".");
        DefinirValor(*achado, valor);
    }
}

int Run(int argc, char** argv) {
    const std::vector<std::string> argumentos = qv::ProtegerProcesso(argc, argv);
    // Before any thread starts: every thread inherits the blocked signals.
    qv::TParadaPorSinal parada;
    Linha l;
    if (!LerLinha(std::vector<std::string>(argumentos.begin() + 1, argumentos.end()), l))
        return Usage();
    const Registros registros;

    qv::TSQLConnection conexao;
    try {
        conexao.Params = {"DataBase=" + l.pathdb, "User_Name=" + l.userdb,
                          "Password=" + qv::SenhaBanco(l.passdb)};
        conexao.Open();
    } catch (const std::exception& e) {
        std::cerr << l.pathdb << ": " << e.what() << "\n";
        return 1;
    }
    // Whatever ends the report, no stop may reach the connection once it closes.
    struct SemConexao {
        qv::TParadaPorSinal& parada;
        ~SemConexao() { parada.DefinirConexao(nullptr); }
    } sem_conexao{parada};
    parada.DefinirConexao(&conexao);
    // The report's scripts, and the page flow between pages, stop at the request.
    struct PedidoDeParada {
        explicit PedidoDeParada(const std::atomic<bool>& pedido) {
            qv::script::SetThreadStopRequest(&pedido);
        }
        ~PedidoDeParada() { qv::script::SetThreadStopRequest(nullptr); }
    } pedido_de_parada(parada.Pedido());
    auto interrompido = [&](int codigo) {
        if (!parada.Pedido() || l.comando != "pdf") return codigo;
        std::cout << std::flush;
        std::cerr << l.codigo << ": relatório interrompido pelo sinal "
                  << qv::TParadaPorSinal::NomeSinal(parada.Sinal()) << "\n";
        return parada.StatusSaida();
    };
    try {
        qv::TQor_FactoryDAO::GetInstancia()->SetConnection(&conexao);
        qv::TQor_ParametrosEntradaDTO entrada;
        entrada.SetConexaoBanco(&conexao);
        CarregarRelatorio(l, entrada);
        qv::TQor_RelatorioDinamicoBO relatorio;
        if (l.comando == "pdf") {
            entrada.SetSaida(qv::TSaida::Pdf);
            entrada.SetCaminhoSaida(l.saida);
            relatorio.Imprimir(&entrada);
            std::cout << "Relatório " << l.codigo << " gravado em " << l.saida << "\n";
        } else {
            bool fechado = false;
            relatorio.QorRelatorioDesignerBO()->SetJanelaDesigner(
                [&](qv::TQor_RelatorioDesignerBO& designer) {
                    fechado = ServirDesigner(designer, l.codigo, l.porta, parada.Pedido());
                });
            relatorio.Desenhar(&entrada);
            std::cout << (fechado ? "Designer fechado.\n"
                                  : "Designer interrompido: o que não foi salvo se perdeu.\n");
        }
    } catch (const std::exception& e) {
        std::cout << std::flush;
        std::cerr << l.codigo << ": " << e.what() << "\n";
        qv::TQor_FactoryDAO::DestruirInstancia();
        return interrompido(1);
    }
    qv::TQor_FactoryDAO::DestruirInstancia();
    return interrompido(0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = Run(argc, argv);
    qv::FinishDatabaseProgram();
    return rc;
}

// quorvanectl: the operator's command for the service, on the same database options.
//   quorvanectl status [--json]               each active program: schedule, next due time,
//                                             last run, whether an instance runs it now
//   quorvanectl history [CODIGO] [--last N] [--json]   past runs with outcome and message
//   quorvanectl run CODIGO                    run a stored program now, as the service would
//   quorvanectl check [--json]                compile every active program, check every row
// Database options: -pathdb CAMINHO -userdb USUARIO [-passdb SENHA]; without -passdb (or
// with it empty) the password comes from QUORVANE_PASSDB or the settings file.
// Exit codes: 0 done; 1 a check failed, a run failed or did not start, or the database could
// not be reached; 64 bad command line.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "db/finish_program.h"
#include "db/sql_connection.h"
#include "platform/encoding.h"
#include "platform/format.h"
#include "platform/text.h"
#include "routines/rotinas_inicializacao.h"
#include "scripthost/inicializacao.h"
#include "scripthost/programa_autonomo.h"
#include "service/agenda_texto.h"
#include "service/configuracao_execucao.h"
#include "service/controle.h"
#include "service/execucao_manual.h"
#include "service/log.h"
#include "service/protecao_processo.h"
#include "service/validacao_agenda.h"

namespace {

using nlohmann::json;

// Set by AoSinal during the run command and handed to ExecutarManual. It is atomic so a store made
// in the signal handler is seen by the running program.
std::atomic<bool> Parar{false};

void AoSinal(int) { Parar.store(true); }

struct Opcoes {
    std::string comando, codigo;
    qv::TDadosConexao banco;
    bool json = false;
    // The number of runs shown by history; --last replaces it.
    int ultimas = 20;
};

// 64 is the exit code for a bad command line.
int Uso() {
    std::cerr
        << "Uso: quorvanectl status [--json] -pathdb CAMINHO -userdb USUARIO [-passdb SENHA]\n"
           "     quorvanectl history [CODIGO] [--last N] [--json] -pathdb ... -userdb ...\n"
           "     quorvanectl run CODIGO -pathdb ... -userdb ...\n"
           "     quorvanectl check [--json] -pathdb ... -userdb ...\n"
           "Sem -passdb a senha vem de QUORVANE_PASSDB ou de [Servico] SenhaBanco do arquivo "
           "de configuração.\n";
    return 64;
}

// Only ASCII letters are lowered, so option names such as "-PATHDB" match case-insensitively.
std::string Minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// `args` excludes the program name. The command word is taken as it is and only checked at the
// end, against the options it allows.
bool LerOpcoes(const std::vector<std::string>& args, Opcoes& o) {
    if (args.empty()) return false;
    o.comando = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string chave = Minusculas(args[i]);
        // Consumes the next argument as the option's value and fails when the option is the last
        // argument.
        auto valor = [&](std::string& destino) {
            if (i + 1 >= args.size()) return false;
            destino = args[++i];
            return true;
        };
        std::string ultimas;
        if (chave == "-pathdb") {
            if (!valor(o.banco.PathDb)) return false;
        } else if (chave == "-userdb") {
            if (!valor(o.banco.UserDb)) return false;
        } else if (chave == "-passdb") {
            if (!valor(o.banco.PassDb)) return false;
        } else if (chave == "--json") {
            o.json = true;
        } else if (chave == "--last") {
            int64_t n = 0;
            // --last needs an integer of at least 1, so "0" or "abc" gives the usage message.
            if (!valor(ultimas) || !qv::TryStrToInt(ultimas, n) || n < 1) return false;
            o.ultimas = static_cast<int>(n);
        } else if (args[i].starts_with("-") || !o.codigo.empty()) {
            return false;
        } else {
            o.codigo = args[i];
        }
    }
    if (o.banco.PathDb.empty() || o.banco.UserDb.empty()) return false;
    // status and check take no code. run needs a code and refuses --json. history takes an
    // optional code. Any other command name fails.
    if (o.comando == "status" || o.comando == "check") return o.codigo.empty();
    if (o.comando == "run") return !o.codigo.empty() && !o.json;
    return o.comando == "history";
}

// ISO 8601 local time for tools; null when unknown.
json Iso(qv::TDateTime t) {
    // A time at or below zero is treated as unknown and becomes JSON null.
    if (t <= 0) return nullptr;
    const qv::DateParts d = qv::DecodeDate(t);
    const qv::TimeParts h = qv::DecodeTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, h.hour,
                  h.minute, h.second);
    return buf;
}

std::string Texto(qv::TDateTime t) { return t > 0 ? qv::DateTimeToStr(t) : "-"; }

// A table whose columns fit their widest cell (at most `maximo` characters, cut with "…").
void Tabela(const std::vector<std::string>& titulos,
            const std::vector<std::vector<std::string>>& linhas,
            const std::vector<size_t>& maximo) {
    // Keeps n-1 code points and adds "…", so the result has n code points: with n=12, a
    // 15-character name becomes 11 characters plus the ellipsis.
    auto cortar = [](const std::string& s, size_t n) {
        if (qv::Utf8Length(s) <= n) return s;
        std::string out;
        size_t pos = 0;
        for (size_t i = 0; i + 1 < n; ++i) qv::AppendUtf8(out, qv::NextCodePoint(s, pos));
        return out + "…";
    };
    std::vector<size_t> larguras(titulos.size());
    auto medir = [&](const std::vector<std::string>& l) {
        for (size_t c = 0; c < l.size(); ++c)
            larguras[c] = std::max(larguras[c], qv::Utf8Length(cortar(l[c], maximo[c])));
    };
    medir(titulos);
    for (const auto& l : linhas) medir(l);
    auto escrever = [&](const std::vector<std::string>& l) {
        std::string linha;
        for (size_t c = 0; c < l.size(); ++c) {
            const std::string celula = cortar(l[c], maximo[c]);
            linha += celula;
            // Every cell but the last is padded to its column width plus two spaces, so lines
            // carry no trailing spaces.
            if (c + 1 < l.size())
                linha += std::string(larguras[c] - qv::Utf8Length(celula) + 2, ' ');
        }
        std::cout << linha << "\n";
    };
    escrever(titulos);
    for (const auto& l : linhas) escrever(l);
}

std::string Descricao(const qv::TProgramaCadastrado& p) {
    // Drops Codigo.size()+3 bytes from the front of Nome: code "AB12" with Nome "AB12 - Folha"
    // gives "Folha". A Nome no longer than that is shown whole.
    return p.Nome.size() > p.Codigo.size() + 3 ? p.Nome.substr(p.Codigo.size() + 3) : p.Nome;
}

// A zero PkAgenda and a negative duration both become null.
json ExecucaoJson(const qv::TExecucaoRegistrada& e) {
    return {{"codigo", e.Codigo},
            {"programa", e.Nome},
            {"agenda", e.PkAgenda ? json(e.PkAgenda) : json(nullptr)},
            {"inicio", Iso(e.Inicio)},
            {"fim", Iso(e.Fim)},
            {"resultado", e.Resultado},
            {"duracao_ms", e.DuracaoMs >= 0 ? json(e.DuracaoMs) : json(nullptr)},
            {"instancia", e.Instancia},
            {"mensagem", e.Mensagem}};
}

int Status(qv::TSQLConnection& c, const Opcoes& o, int inativa) {
    const auto situacoes = qv::LerSituacao(c, qv::Now(), inativa);
    if (o.json) {
        json lista = json::array();
        for (const auto& s : situacoes) {
            json agendas = json::array();
            for (const qv::TAgendaLida& a : s.Programa.Agendas)
                agendas.push_back({{"agenda", a.PkPontoEntrada_Agenda},
                                   {"tipo", a.Tipo},
                                   {"texto", qv::DescreverAgenda(a)},
                                   {"problemas", qv::ProblemasAgenda(a)}});
            lista.push_back(
                {{"codigo", s.Programa.Codigo},
                 {"programa", s.Programa.Nome},
                 {"agendas", agendas},
                 {"proxima", Iso(s.Proxima)},
                 {"proxima_texto", s.ProximaTexto},
                 {"ultima", s.Ultima ? ExecucaoJson(*s.Ultima) : json(nullptr)},
                 {"em_execucao", s.EmExecucaoPor.empty() ? json(nullptr) : json(s.EmExecucaoPor)},
                 {"instancia_sem_sinal", s.InstanciaSemSinal}});
        }
        std::cout << lista.dump(2) << "\n";
        return 0;
    }
    std::vector<std::vector<std::string>> linhas;
    for (const auto& s : situacoes) {
        std::string rodando = s.EmExecucaoPor;
        // The instance running the program is shown with a mark when InstanciaSemSinal is set.
        if (!rodando.empty() && s.InstanciaSemSinal) rodando += " (sem sinal)";
        linhas.push_back({s.Programa.Codigo, Descricao(s.Programa), s.Agenda, s.ProximaTexto,
                          s.Ultima ? Texto(s.Ultima->Inicio) : "-",
                          s.Ultima ? qv::ResultadoDescricao(s.Ultima->Resultado) : "-",
                          s.Ultima ? qv::TextoDuracao(s.Ultima->DuracaoMs) : "-",
                          rodando.empty() ? "-" : rodando});
    }
    Tabela({"CÓDIGO", "PROGRAMA", "AGENDA", "PRÓXIMA", "ÚLTIMA", "RESULTADO", "DURAÇÃO",
            "EM EXECUÇÃO"},
           linhas, {12, 30, 48, 30, 19, 18, 12, 30});
    return 0;
}

int Historico(qv::TSQLConnection& c, const Opcoes& o) {
    // An empty code is passed as it is, together with the row limit from --last.
    const auto execucoes = qv::LerHistorico(c, o.codigo, o.ultimas);
    if (o.json) {
        json lista = json::array();
        for (const auto& e : execucoes) lista.push_back(ExecucaoJson(e));
        std::cout << lista.dump(2) << "\n";
        return 0;
    }
    std::vector<std::vector<std::string>> linhas;
    for (const auto& e : execucoes) {
        std::string mensagem = e.Mensagem;
        // Line breaks become spaces so each run stays on one table line.
        for (char& ch : mensagem)
            if (ch == '\r' || ch == '\n') ch = ' ';
        linhas.push_back({Texto(e.Inicio), e.Nome, qv::ResultadoDescricao(e.Resultado),
                          qv::TextoDuracao(e.DuracaoMs), e.Instancia,
                          mensagem.empty() ? "-" : mensagem});
    }
    Tabela({"INÍCIO", "PROGRAMA", "RESULTADO", "DURAÇÃO", "INSTÂNCIA", "MENSAGEM"}, linhas,
           {19, 40, 18, 12, 30, 90});
    return 0;
}

// Every active program compiled, and the load's checks of the service: the same problems the
// service names in its log.
int Verificar(qv::TSQLConnection& c, const Opcoes& o) {
    const auto programas = qv::LerProgramasAtivos(c);
    std::vector<qv::TProblemaCarga> carga;
    // Only the problems are used; the accepted list that ValidarCarga returns is discarded.
    qv::ValidarCarga(qv::ParaValidar(programas), carga);
    json problemas = json::array();
    for (const auto& p : programas) {
        std::string erro;
        // A program without source is named by the load's checks.
        if (!qv::Trim(p.Fonte).empty()) {
            qv::TQor_ProgramaAutonomo_Container container;
            container.SetCodigo_Fonte(p.Fonte);
            // A failed compilation can show up either as a failure flag with its message or as an
            // exception; both become `erro`.
            try {
                qv::TQor_ProgramaAutonomoCompiladorUtils().Compilar(&container);
                if (!container.CompiladorCompilacao()->CompilacaoSucesso())
                    erro = container.CompiladorCompilacao()->CompilacaoMsgErro();
            } catch (const std::exception& e) { erro = e.what(); }
        }
        if (!erro.empty()) {
            // "message\r\nLinha: 3:5"
            std::string posicao;
            const std::string marca = "\r\nLinha: ";
            // The last marker splits position from message: "x\r\nLinha: 3:5" gives posicao "3:5"
            // and mensagem "x". Without the marker, posicao stays empty.
            if (const size_t at = erro.rfind(marca); at != std::string::npos) {
                posicao = erro.substr(at + marca.size());
                erro.erase(at);
            }
            problemas.push_back({{"codigo", p.Codigo},
                                 {"programa", p.Nome},
                                 {"tipo", "compilacao"},
                                 {"posicao", posicao},
                                 {"mensagem", erro}});
        }
        for (const qv::TProblemaCarga& problema : carga) {
            // Problems are matched by both key and name, since each program sharing a key gets its
            // own problem under its own name.
            if (problema.PkPontoEntrada != p.Pk || problema.Programa != p.Nome) continue;
            json item = {{"codigo", p.Codigo},
                         {"programa", p.Nome},
                         {"tipo", problema.PkAgenda ? "agenda" : "programa"},
                         {"mensagem", problema.Mensagem},
                         {"executada", !problema.Recusa}};
            if (problema.PkAgenda) item["agenda"] = problema.PkAgenda;
            problemas.push_back(item);
        }
    }
    if (o.json) {
        std::cout << json{{"programas", programas.size()}, {"problemas", problemas}}.dump(2)
                  << "\n";
    } else {
        for (const json& p : problemas) {
            std::cout << p["programa"].get<std::string>() << ": ";
            if (p["tipo"] == "compilacao")
                std::cout << "não compila (linha " << p["posicao"].get<std::string>()
                          << "): " << p["mensagem"].get<std::string>() << "\n";
            else if (p["tipo"] == "agenda")
                std::cout << "agenda " << p["agenda"].get<int>() << ": "
                          << p["mensagem"].get<std::string>() << "\n";
            else
                std::cout << "não será executado: " << p["mensagem"].get<std::string>() << "\n";
        }
        std::cout << programas.size() << " programa(s) verificado(s), " << problemas.size()
                  << " problema(s).\n";
    }
    // Any problem gives exit code 1, including notices that do not stop a row from running.
    return problemas.empty() ? 0 : 1;
}

int Executar(const Opcoes& o, const qv::TConfiguracaoExecucao& cfg) {
    // The connection opened here closes when the lambda returns, before the run, because
    // ExecutarManual receives the connection options instead.
    const auto programa = [&] {
        qv::TDBConnection conexao(o.banco);
        return qv::LerPrograma(*conexao.Connection(), o.codigo);
    }();
    if (!programa) {
        std::cerr << "Nenhum programa autônomo tem o código " << o.codigo << ".\n";
        return 1;
    }
    // Ctrl+C or SIGTERM asks the program to stop at its next statement.
    struct sigaction acao {};
    // The handler is installed only once the program has been found. sa_flags stays zero.
    acao.sa_handler = AoSinal;
    sigaction(SIGINT, &acao, nullptr);
    sigaction(SIGTERM, &acao, nullptr);
    qv::TLog log("", stdout);
    const qv::TResultadoManual r = qv::ExecutarManual(
        o.banco, *programa, "quorvanectl@" + qv::TConfiguracaoExecucao::InstanciaPadrao(),
        cfg.InstanciaInativaSegundos(), log, Parar);
    // Exit code 1 covers both a run that did not start and a run whose result is not Sucesso.
    return r.Iniciada && r.Resultado == qv::TResultadoExecucao::Sucesso ? 0 : 1;
}

// Registration happens at construction and FinalizarRegistros at destruction. Copying is deleted
// so the teardown runs once.
struct Registros {
    Registros() { qv::RegistrarInicializacao(qv::RegistrarRotinasBiblioteca); }
    ~Registros() { qv::FinalizarRegistros(); }
    Registros(const Registros&) = delete;
    Registros& operator=(const Registros&) = delete;
};

int Run(int argc, char** argv) {
    // The options are read from the copy: the password is blanked in argv.
    const std::vector<std::string> argumentos = qv::ProtegerProcesso(argc, argv);
    // With SIGPIPE ignored, writing to a closed pipe (for example output piped into another
    // command that exits early) becomes a write error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    Opcoes o;
    if (!LerOpcoes(std::vector<std::string>(argumentos.begin() + 1, argumentos.end()), o))
        return Uso();
    // Registration happens only after the options parse, so a usage error skips it.
    const Registros registros;
    try {
        const qv::TConfiguracaoExecucao configuracao;
        if (const std::string aviso = qv::AvisoSenhaExposta(); !aviso.empty())
            std::cerr << aviso << "\n";
        // Replaces an empty password with the one from the environment or the settings file.
        o.banco.PassDb = qv::SenhaBanco(o.banco.PassDb);
        // run opens its own connection inside Executar.
        if (o.comando == "run") return Executar(o, configuracao);
        qv::TDBConnection conexao(o.banco);
        qv::TSQLConnection& c = *conexao.Connection();
        if (o.comando == "status") return Status(c, o, configuracao.InstanciaInativaSegundos());
        if (o.comando == "history") return Historico(c, o);
        // LerOpcoes accepts only four commands, so anything reaching this line is check.
        return Verificar(c, o);
    } catch (const std::exception& e) {
        // Standard output is flushed first so any partial output comes before the error message.
        std::cout.flush();
        std::cerr << "Erro: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = Run(argc, argv);
    // Called after Run returns, so its connections are closed and Registros has already been
    // destroyed.
    qv::FinishDatabaseProgram();
    return rc;
}

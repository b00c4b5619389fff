// 200 notifications of 50 KB of HTML, each with a 1 MB attachment, to a local aiosmtpd that
// requires STARTTLS and AUTH: first through EnviarEmail from a stored program that executor
// threads run as the service does (10 runs of 20 sends each: every send reads the company's
// configuration, composes, connects, negotiates TLS, logs in and sends), then the same messages
// through Python's smtplib (bench/email/smtplib_envio.py), one connection per message too.
//
// Targets: our time at most 1.2 times smtplib's (counter razao), and no growth of the resident
// memory across the sends (counter crescimento_kb). The resident size at the end of a run
// varies by about one message (what the allocator still holds at that moment), so the floors
// are compared: the smallest size of the last five runs against the smallest of runs 2 to 5
// (the first run loads the libraries' tables), within 256 kB; a leak of a kilobyte a message
// raises the floor by more. Buffers of 64 kB and more are mapped and unmapped one by one here
// (mallopt), so the size shows what is held rather than what arenas keep.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_args.h"
#include "routines/rotinas_inicializacao.h"
#include "scripthost/inicializacao.h"
#include "service/arquivo_memoria.h"
#include "service/task_time.h"
#include "service/thread_executor.h"
#include "support/linhas_db.h"
#include "utils/configuracao_servico.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kExecucoes = 10;
constexpr int kEnviosPorExecucao = 20;
constexpr int kEnvios = kExecucoes * kEnviosPorExecucao;
constexpr double kRazaoMaxima = 1.2;
constexpr long kFolgaKb = 256;
const std::string kUsuario = "bench", kSenha = "bench-senha";

long RssKb() {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen("/proc/self/status", "r"), std::fclose);
    char linha[256];
    while (f && std::fgets(linha, sizeof linha, f.get()))
        if (std::strncmp(linha, "VmRSS:", 6) == 0) return std::atol(linha + 6);
    return -1;
}

pid_t Iniciar(const std::vector<std::string>& args, const std::string& saida) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0].c_str(), &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (rc != 0) throw std::runtime_error("não foi possível iniciar " + args[0]);
    return pid;
}

std::string Ler(const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Esperar(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t Recebidas(const fs::path& pasta) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(pasta)) n += e.path().extension() == ".json";
    return n;
}

void EsperarRecebidas(const fs::path& pasta, size_t n) {
    const auto fim = std::chrono::steady_clock::now() + 60s;
    while (Recebidas(pasta) < n && std::chrono::steady_clock::now() < fim)
        std::this_thread::sleep_for(20ms);
    if (Recebidas(pasta) < n) throw std::runtime_error("o servidor não recebeu todas as mensagens");
}

std::exception_ptr Rodar(qv::TTaskTime& task) {
    auto* executor = new qv::TExecutorThread(task, nullptr);  // frees itself
    std::exception_ptr erro;
    executor->SetOnTerminate([&](qv::TGenericThread& t) { erro = t.FatalException(); });
    auto fim = executor->Completion();
    executor->Start();
    fim->Wait();
    return erro;
}

// The local server, its certificates, the database and the files of one benchmark run.
struct Ambiente {
    fs::path dir;
    pid_t servidor = 0;
    int porta = 0;

    Ambiente() {
        char modelo[] = "/tmp/qvbench-email-XXXXXX";
        dir = mkdtemp(modelo);
        const std::string fonte = QV_SOURCE_DIR;
        if (Esperar(Iniciar({"/bin/bash", fonte + "/tests/email/make_test_certs.sh", Certs()},
                            (dir / "openssl.txt").string())) != 0)
            throw std::runtime_error("openssl não gerou os certificados");
        servidor = Iniciar(
            {"/usr/bin/python3", fonte + "/scripts/smtp_sink.py", "--dir", Recebidos().string(),
             "--mode", "starttls", "--cert", Certs() + "/server.pem", "--key",
             Certs() + "/server.key", "--user", kUsuario, "--password", kSenha, "--summary-only"},
            (dir / "porta.txt").string());
        const auto fim = std::chrono::steady_clock::now() + 30s;
        while (porta == 0 && std::chrono::steady_clock::now() < fim) {
            std::istringstream s(Ler((dir / "porta.txt").string()));
            std::string palavra;
            if (!(s >> palavra >> porta)) porta = 0, std::this_thread::sleep_for(20ms);
        }
        if (porta == 0) throw std::runtime_error("o servidor SMTP não iniciou");

        std::ofstream sql(dir / "banco.sql");
        sql << "SET NAMES UTF8;\nCREATE DATABASE '" << Banco()
            << "' USER 'SYSDBA' PASSWORD 'masterkey' DEFAULT CHARACTER SET ISO8859_1;\n"
            << "INPUT '" << fonte << "/sql/schema.sql';\n"
            << "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA, DSEMPRESA_EMAIL) VALUES (1, 'Loja', "
               "'Loja');\n"
            << "INSERT INTO BA_PARAMETRODAO (CDPARAMETRODAO, VALOR) VALUES ('CDEMPRESA_FISICA', "
               "'1');\n"
            << "INSERT INTO BA_CONFIGNOTIFICACAOEMAIL (PKCONFIGNOTIFICACAOEMAIL, CDEMPRESA, "
               "ENDERECOSMTP, USUARIO, SENHA, EMITENTE, PORTA, SSL, PRIORIDADE) VALUES (1, 1, "
               "'127.0.0.1', '"
            << kUsuario << "', '" << kSenha << "', 'ERP Quorvane <erp@loja.com.br>', " << porta
            << ", 2, 2);\nCOMMIT;\n";
        sql.close();
        qv::bench::RunIsql((dir / "banco.sql").string());

        std::string html = "<table>\n";
        for (int i = 0; html.size() < 50 * 1024; ++i)
            html += "<tr><td>Produto " + std::to_string(i) + "</td><td>Preço médio R$ " +
                    std::to_string(i % 97) + ",90</td><td>Situação: em promoção</td></tr>\n";
        html += "</table>\n";
        std::ofstream(Html(), std::ios::binary) << html;
        std::string anexo(1024 * 1024, '\0');
        std::mt19937 aleatorio(7);
        for (char& c : anexo) c = static_cast<char>(aleatorio());
        std::ofstream(Anexo(), std::ios::binary) << anexo;

        std::ofstream(dir / "quorvaneservice.ini")
            << "[Email]\nCertificadoCA = " << Certs() << "/ca.pem\n";
        setenv("QUORVANE_INI", (dir / "quorvaneservice.ini").c_str(), 1);
        qv::TConfiguracaoServico::Recarregar();
    }
    ~Ambiente() {
        if (servidor > 0) kill(servidor, SIGTERM), Esperar(servidor);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Certs() const { return (dir / "certs").string(); }
    fs::path Recebidos() const { return dir / "recebidos"; }
    std::string Banco() const { return (dir / "email.fdb").string(); }
    std::string Html() const { return (dir / "pagina.html").string(); }
    std::string Anexo() const { return (dir / "relatorio.pdf").string(); }
};

void BM_EmailAnexoTLS(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    qv::RegistrarInicializacao(qv::RegistrarRotinasBiblioteca);
    for (auto _ : state) {
        try {
            Ambiente a;
            qv::SetProcessArguments({"quorvaneservice", "-pathdb", a.Banco(), "-userdb", "SYSDBA",
                                     "-passdb", "masterkey", "-reloadtime", "1"});
            qv::TTaskTime task(
                std::make_shared<qv::TArquivoMemoria>((a.dir / "quorvaneservice.mem").string()));
            task.Dto().SetCodigo_Fonte(
                "var L: TStringList; Html: string; i: Integer;\nbegin\n"
                "  L := TStringList.Create;\n  L.LoadFromFile('" +
                a.Html() + "');\n  Html := L.Text;\n  L.Free;\n  for i := 1 to " +
                std::to_string(kEnviosPorExecucao) +
                " do\n    EnviarEmail('', 'gerencia@loja.com.br', 'Relatório do dia', Html, '" +
                a.Anexo() + "');\nend.");

            std::vector<long> rss;
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kExecucoes; ++i) {
                if (auto erro = Rodar(task)) std::rethrow_exception(erro);
                std::this_thread::sleep_for(200ms);  // the executor thread frees itself after
                rss.push_back(RssKb());
            }
            const double nosso =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            EsperarRecebidas(a.Recebidos(), kEnvios);

            const std::string saida = (a.dir / "smtplib.txt").string();
            if (Esperar(Iniciar({"/usr/bin/python3",
                                 std::string(QV_SOURCE_DIR) + "/bench/email/smtplib_envio.py",
                                 std::to_string(a.porta), a.Certs() + "/ca.pem", kUsuario, kSenha,
                                 a.Html(), a.Anexo(), std::to_string(kEnvios)},
                                saida)) != 0)
                throw std::runtime_error("smtplib falhou");
            const double referencia = std::stod(Ler(saida));
            EsperarRecebidas(a.Recebidos(), 2 * kEnvios);

            const long base = *std::min_element(rss.begin() + 1, rss.begin() + 5);
            const long fim = *std::min_element(rss.end() - 5, rss.end());
            std::fprintf(stderr, "rss ao fim de cada execução (kB):");
            for (long r : rss) std::fprintf(stderr, " %ld", r);
            std::fprintf(stderr, "\nnosso: %.2f s, smtplib: %.2f s, razão %.3f\n", nosso,
                         referencia, nosso / referencia);
            state.counters["nosso_s"] = nosso;
            state.counters["smtplib_s"] = referencia;
            state.counters["razao"] = nosso / referencia;
            state.counters["rss_base_kb"] = static_cast<double>(base);
            state.counters["rss_ultima_kb"] = static_cast<double>(rss.back());
            state.counters["crescimento_kb"] = static_cast<double>(fim - base);
            if (nosso / referencia > kRazaoMaxima)
                state.SkipWithError("mais lento que 1,2 vezes o smtplib");
            else if (fim - base > kFolgaKb)
                state.SkipWithError("a memória residente cresce com os envios");
        } catch (const std::exception& e) { state.SkipWithError(e.what()); }
    }
}

}  // namespace

BENCHMARK(BM_EmailAnexoTLS)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();

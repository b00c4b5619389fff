// Three instances of the service on one database served by a Firebird server on loopback, with
// programs due every minute: each due run happens exactly once; one instance is killed halfway
// (right after a due minute, perhaps in the middle of a run); the database becomes unreachable
// for a while; the others carry on. The short version runs in CI (two or three due minutes);
// bench/service/tres_instancias.sh runs it for ten minutes with a one-minute outage
// (QUORVANE_TESTE_MINUTOS, QUORVANE_TESTE_QUEDA_S) and reports the figures it prints.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "servico_teste.h"
#include "servidor_firebird.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::system_clock;

// Two due minutes in CI: the kill and the outage between them.
constexpr int kMinutosPadrao = 2;

int Ambiente(const char* nome, int padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? std::atoi(v) : padrao;
}

// The next whole minute after `t`.
Relogio::time_point ProximoMinuto(Relogio::time_point t) {
    return std::chrono::ceil<std::chrono::minutes>(t + 1ms);
}

std::string HoraMinuto(Relogio::time_point t) {
    const std::time_t tt = Relogio::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

void DormirAte(Relogio::time_point t) { std::this_thread::sleep_until(t); }

// "a|b|c" lines of a query through the server.
std::vector<std::vector<std::string>> Linhas(test::ServidorFirebird& servidor,
                                             const std::string& banco, const std::string& colunas,
                                             const std::string& resto) {
    const std::string saida =
        servidor.Isql(banco, "SELECT '#' || " + colunas + " || '#' FROM " + resto + ";");
    std::vector<std::vector<std::string>> linhas;
    static const std::regex linha(R"(#([^#]*)#)");
    for (auto it = std::sregex_iterator(saida.begin(), saida.end(), linha);
         it != std::sregex_iterator(); ++it) {
        std::vector<std::string> campos;
        std::stringstream ss((*it)[1].str());
        for (std::string c; std::getline(ss, c, '|');) campos.push_back(c);
        linhas.push_back(std::move(campos));
    }
    return linhas;
}

std::string Programa(const std::string& codigo) {
    return R"(var Q: TSQLQuery;
begin
  IniciarTransacao;
  Q := PrepararQuery;
  Q.SQL.Text := 'INSERT INTO E2E_EXECUCAO (PA, MOMENTO) VALUES (''' + ')" +
           codigo + R"(' + ''', CURRENT_TIMESTAMP)';
  ExecutarOperacao(Q);
  Q.Free;
  FinalizarTransacao(True);
  Sleep(1500);
end.)";
}

TEST(VariasInstancias, EachDueRunOnceWhileAnInstanceDiesAndTheDatabaseGoesAway) {
    if (const std::string motivo = test::ServidorFirebird::Indisponivel(); !motivo.empty())
        GTEST_SKIP() << motivo;
    const int minutos = std::max(2, Ambiente("QUORVANE_TESTE_MINUTOS", kMinutosPadrao));
    const int queda_s = Ambiente("QUORVANE_TESTE_QUEDA_S", 20);
    const std::vector<std::string> codigos{"010", "020", "030"};

    test::ServidorFirebird servidor;
    std::string sql =
        "CREATE TABLE E2E_EXECUCAO (PA VARCHAR(10) NOT NULL, MOMENTO TIMESTAMP NOT NULL);\n";
    for (size_t i = 0; i < codigos.size(); ++i) {
        const int pk = static_cast<int>(i) + 1;
        sql += test::ProgramaSql(pk, codigos[i], "Minuto " + codigos[i], Programa(codigos[i]),
                                 {{pk * 10 + 1, 1, "*", "*", "*", "0", "1"}});
    }
    const std::string banco = servidor.NovoBanco("erp.fdb", sql);

    // Started well inside a minute, so that every instance has loaded before it ends.
    if (const auto agora = Relogio::now(); agora + 15s > ProximoMinuto(agora))
        DormirAte(ProximoMinuto(agora) + 1s);
    std::vector<std::unique_ptr<test::ServicoEmTeste>> instancias;
    for (int i = 1; i <= 3; ++i) {
        auto s = std::make_unique<test::ServicoEmTeste>();
        test::WriteFile(
            s->Arquivo("quorvaneservice.ini"),
            "[Servico]\nInstancia = i" + std::to_string(i) + "\nInstanciaInativaSegundos = 6\n");
        // The instance to be killed checks most often: it likely holds a run when killed.
        s->Iniciar(banco, "1", {}, true, i == 2 ? 20 : 200);
        instancias.push_back(std::move(s));
    }
    for (auto& s : instancias)
        ASSERT_TRUE(s->EsperarSaida("Conectado no servidor e carregado 3 PA", 30s)) << s->Saida();

    const Relogio::time_point primeiro = ProximoMinuto(Relogio::now());
    const Relogio::time_point ultimo = primeiro + std::chrono::minutes(minutos - 1);
    // Halfway: the instance is killed just after a due minute, the outage follows.
    const Relogio::time_point meio = primeiro + std::chrono::minutes((minutos - 1) / 2);
    DormirAte(meio + 800ms);
    instancias[1]->Matar();
    const Relogio::time_point queda = meio + 15s;
    DormirAte(queda);
    servidor.Parar();
    DormirAte(queda + std::chrono::seconds(queda_s));
    servidor.Iniciar();
    const Relogio::time_point volta = queda + std::chrono::seconds(queda_s);
    DormirAte(ultimo + 10s);
    for (int i : {0, 2}) {
        EXPECT_EQ(instancias[static_cast<size_t>(i)]->Aguardar(0ms), -1) << "i" << i + 1;
        EXPECT_EQ(instancias[static_cast<size_t>(i)]->Parar(60s), 0) << "i" << i + 1;
    }

    // Due minutes: every whole minute from the first to the last, except those that fell while
    // the database was away (their claims failed, and the programs ran at the next minute).
    std::set<std::string> devidos;
    for (auto m = primeiro; m <= ultimo; m += 1min)
        if (m < queda || m > volta + 5s) devidos.insert(HoraMinuto(m));

    const auto execucoes = Linhas(
        servidor, banco,
        "CDPONTOENTRADA || '|' || SUBSTRING(CAST(PREVISTO AS VARCHAR(30)) FROM 1 FOR 16) || '|' "
        "|| RESULTADO || '|' || INSTANCIA || '|' || DATEDIFF(MILLISECOND FROM PREVISTO TO INICIO)",
        "QOR_SERVICO_EXECUCAO ORDER BY PREVISTO, CDPONTOENTRADA");
    const auto efeitos = Linhas(
        servidor, banco, "PA || '|' || SUBSTRING(CAST(MOMENTO AS VARCHAR(30)) FROM 1 FOR 16)",
        "E2E_EXECUCAO");

    std::map<std::string, std::multiset<std::string>> por_programa;  // program -> due minutes
    std::map<std::string, int> por_instancia, por_resultado;
    int atraso_maximo_ms = 0;
    for (const auto& e : execucoes) {
        ASSERT_EQ(e.size(), 5u);
        por_programa[e[0]].insert(e[1]);
        ++por_instancia[e[3]];
        ++por_resultado[e[2]];
        atraso_maximo_ms = std::max(atraso_maximo_ms, std::atoi(e[4].c_str()));
        EXPECT_NE(e[2], "EXECUTANDO") << e[0] << " " << e[1];
        if (e[2] == "INTERROMPIDO") { EXPECT_EQ(e[3], "i2") << "only the killed instance"; }
        if (e[1] > HoraMinuto(meio)) { EXPECT_NE(e[3], "i2") << e[1]; }
    }
    std::map<std::string, std::multiset<std::string>> efeitos_por_programa;
    for (const auto& e : efeitos) efeitos_por_programa[e[0]].insert(e[1]);
    for (const std::string& codigo : codigos) {
        SCOPED_TRACE(codigo);
        const std::multiset<std::string>& minutos_pa = por_programa[codigo];
        // Exactly once per due minute, and no run at any other time.
        for (const std::string& m : devidos) EXPECT_EQ(minutos_pa.count(m), 1u) << m;
        for (const std::string& m : minutos_pa)
            EXPECT_TRUE(devidos.count(m) || (m > HoraMinuto(queda) && m <= HoraMinuto(volta + 65s)))
                << "run at " << m;
        // What the runs did, once per minute as well (an interrupted run may have done it).
        for (const std::string& m : efeitos_por_programa[codigo])
            EXPECT_EQ(efeitos_por_programa[codigo].count(m), 1u) << m;
    }
    // The outage was seen and logged by the instances that stayed.
    for (int i : {0, 2})
        EXPECT_GE(test::Contar(instancias[static_cast<size_t>(i)]->Log(), "| Erro |"), 1)
            << "i" << i + 1;

    std::cout << "[ números  ] " << minutos << " minutos devidos, queda de " << queda_s
              << " s; execuções: " << execucoes.size() << "; por instância:";
    for (const auto& [nome, n] : por_instancia) std::cout << " " << nome << "=" << n;
    std::cout << "; por resultado:";
    for (const auto& [nome, n] : por_resultado) std::cout << " " << nome << "=" << n;
    std::cout << "; maior atraso do início após o minuto devido: " << atraso_maximo_ms << " ms\n";
}

}  // namespace
}  // namespace qv

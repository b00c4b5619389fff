// Faults a site meets with the real service: a mistyped schedule row, a folder the service
// may not write. Each runs the service binary on an embedded database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "servico_teste.h"
#include "support/firebird_db.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A calendar field that is not a number makes only its own row not due: the programs after it
// still run, and the error, naming program, row and field, is logged once per reload instead
// of once per pass.
TEST(FalhasServico, MistypedScheduleRowStopsOnlyItself) {
    test::FirebirdDb db;
    db.Isql(test::ProgramaSql(1, "010", "Digitado errado", "begin end.",
                              {{11, 0, "*", "*", "*", "x", "*"}}) +
            test::ProgramaSql(2, "020", "Pontual", "begin end.", {{21, 0}}));
    test::ServicoEmTeste servico;
    servico.Iniciar(db.path(), "1");  // a reload every 12 passes of 50 ms
    ASSERT_TRUE(servico.EsperarSaida("Iniciado PA: 020 - Pontual", 10s));
    ASSERT_TRUE(servico.EsperarSaida("Conectado no servidor e carregado 2 PA", 10s, 3));
    ASSERT_EQ(servico.Parar(), 0);

    const std::string log = servico.Log();
    const std::string erro =
        "| Erro | Agendamento inválido do PA 010 - Digitado errado: a linha de agenda 11 tem "
        "HORA = \"x\", que não é \"*\" nem um número inteiro; esta linha não será executada "
        "até ser corrigida.\r\n";
    const int recargas = test::Contar(log, "Conectado no servidor e carregado 2 PA");
    EXPECT_GE(recargas, 3);
    // Once per reload: a reload may be the last thing before the stop, with no pass after it.
    const int erros = test::Contar(log, erro);
    EXPECT_GE(erros, recargas - 1) << log;
    EXPECT_LE(erros, recargas) << log;
    EXPECT_EQ(test::Contar(log, "| Erro |"), erros) << log;
    EXPECT_EQ(test::Contar(log, "Iniciado PA: 020 - Pontual"), 1);
}

}  // namespace
}  // namespace qv

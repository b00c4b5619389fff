/*
 * Tests TParametros, which reads the arguments set with SetProcessArguments and expects -pathdb,
 * -userdb, -passdb and -reloadtime at fixed positions, optionally followed by -logfile. Flag names
 * are matched regardless of case while values are kept exactly as received. A bad command line
 * throws EParametros, whose message adds the first failing check to a fixed header and whose
 * construction prints the usage text from THelp. The tests also cover the conversion of reload
 * minutes into passes, the usage text and the compiler error message.
 */
#include "service/parametros.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/process_args.h"
#include "service/exceptions.h"
#include "service/help.h"

namespace qv {
namespace {

// Puts the program name first as argv[0], so the flags start at the second element.
std::vector<std::string> Linha(std::initializer_list<const char*> args) {
    std::vector<std::string> v{"quorvaneservice"};
    for (const char* a : args) v.emplace_back(a);
    return v;
}

// The count is checked before any flag name: nine arguments, ending in a bare -logfile, are
// rejected for their number rather than for a missing value.
TEST(TParametros, RejectsWithTheFirstFailingCheck) {
    struct Case {
        std::vector<std::string> args;
        const char* detalhe;
    } cases[] = {
        {Linha({}), "Número de parâmetros informados inválido!"},
        {Linha({"-pathdb", "a", "-userdb", "u", "-passdb", "p", "-reloadtime", "1", "-logfile"}),
         "Número de parâmetros informados inválido!"},
        {Linha({"-userdb", "u", "-pathdb", "a", "-passdb", "p", "-reloadtime", "1"}),
         "O primeiro parâmetro deverá ser -pathdb"},
        {Linha({"-pathdb", "a", "-user", "u", "-passdb", "p", "-reloadtime", "1"}),
         "O terceiro parâmetro deverá ser -userdb"},
        {Linha({"-pathdb", "a", "-userdb", "u", "passdb", "p", "-reloadtime", "1"}),
         "O quinto parâmetro deverá ser -passdb"},
        {Linha({"-pathdb", "a", "-userdb", "u", "-passdb", "p", "-reload", "1"}),
         "O sétimo parâmetro deverá ser -reloadtime"},
        {Linha({"-pathdb", "a", "-userdb", "u", "-passdb", "p", "-reloadtime", "1", "-log", "x"}),
         "O nono parâmetro deverá ser -logfile"},
    };
    for (const auto& c : cases) {
        SetProcessArguments(c.args);
        // Captured because building the exception prints the usage text to standard output.
        testing::internal::CaptureStdout();
        try {
            TParametros p;
            // Reached only when the constructor accepted the command line.
            ADD_FAILURE() << "accepted: " << c.detalhe;
        } catch (const EParametros& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Os parâmetros informados estão inválidos:\r\n") + c.detalhe);
        }
        // Constructing the exception printed the usage text.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), THelp::Texto(ExecutableName()));
    }
}

TEST(TParametros, KeepsValuesAsReceived) {
    // "-PathDb" and "-USERDB" are accepted, and the leading space of the path is kept.
    SetProcessArguments(Linha({"-PathDb", " /dados/erp.fdb", "-USERDB", "SYSDBA", "-passdb",
                               "segredo x", "-reloadtime", "3"}));
    TParametros p;
    EXPECT_EQ(p.PathDb(), " /dados/erp.fdb");
    EXPECT_EQ(p.UserDb(), "SYSDBA");
    EXPECT_EQ(p.PassDb(), "segredo x");
    EXPECT_EQ(p.LogFile(), "");
    // Arguments are joined with one space each, so the path's own leading space gives two spaces
    // after -PathDb.
    EXPECT_EQ(p.Parametros(),
              "-PathDb  /dados/erp.fdb -USERDB SYSDBA -passdb segredo x -reloadtime 3");
    // The password becomes six asterisks whatever its length; "segredo x" has nine characters.
    EXPECT_EQ(p.ParametrosMascarados(),
              "-PathDb  /dados/erp.fdb -USERDB SYSDBA -passdb ****** -reloadtime 3");

    SetProcessArguments(Linha({"-pathdb", "a", "-userdb", "u", "-passdb", "p", "-reloadtime", "1",
                               "-LogFile", "servico.log"}));
    TParametros com_log;
    EXPECT_EQ(com_log.LogFile(), "servico.log");
    EXPECT_EQ(com_log.ParametrosMascarados(),
              "-pathdb a -userdb u -passdb ****** -reloadtime 1 -LogFile servico.log");
}

// Each minute is 12 passes; "abc" and "" give 24, the same as "2"; "0" gives 0; "-1" keeps its
// sign as -12; " 5" is accepted as 60; and a value too large for int gives INT32_MAX.
TEST(TParametros, ReloadTimeInPasses) {
    struct Case {
        const char* minutos;
        int passes;
    } cases[] = {{"1", 12},   {"2", 24},  {"10", 120},
                 {"abc", 24}, {"", 24},   {"0", 0},
                 {"-1", -12}, {" 5", 60}, {"99999999999", INT32_MAX}};
    for (const auto& c : cases) {
        SetProcessArguments(
            Linha({"-pathdb", "a", "-userdb", "u", "-passdb", "p", "-reloadtime", c.minutos}));
        EXPECT_EQ(TParametros().GetReloadTime(), c.passes) << c.minutos;
    }
}

// The text begins and ends with an empty line.
TEST(THelp, UsageText) {
    EXPECT_EQ(THelp::Texto("quorvaneservice"),
              "\n"
              "Uso: \n"
              "     quorvaneservice -pathdb \"caminho\" -userdb usuario -passdb senha "
              "-reloadtime tempo\n"
              "     quorvaneservice -pathdb \"caminho\" -userdb usuario -passdb senha "
              "-reloadtime tempo -logfile \"caminho\"\n"
              "\n"
              "  -pathdb       Caminho do banco de dados do Quorvane.\n"
              "  -userdb       Usuário do banco de dados do Quorvane.\n"
              "  -passdb       Senha do usuário do banco de dados do Quorvane.\n"
              "  -reloadtime   Ciclo do tempo em minutos que irá conectar no banco e recarregar "
              "as tarefas\n"
              "  -logfile      Caminho onde será salvo o log gerado por este aplicativo (este "
              "parâmetro é opcional).\n"
              "\n");
}

TEST(ECompilador, Message) {
    EXPECT_STREQ(ECompilador("linha 3").what(),
                 "Ocorreu um erro ao compilar o código-fonte!\r\nErro: linha 3");
}

}  // namespace
}  // namespace qv

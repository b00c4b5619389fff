// The executor thread in this process, on an embedded database: how each outcome of a run
// reaches the termination handler, which runs on the main thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data/exceptions.h"
#include "platform/process_args.h"
#include "routines/rotinas_inicializacao.h"
#include "scripthost/inicializacao.h"
#include "service/exceptions.h"
#include "service/log.h"
#include "service/task_time.h"
#include "service/thread_executor.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Records what the termination handler saw: the fatal exception (null when the run succeeded), the
// IsMainThread() result taken inside the handler, and the sender's class name.
struct Fim {
    std::exception_ptr erro;
    bool no_main = false;
    std::string classe;
};

// Rethrows to recover the dynamic type. Exception subclasses report ClassName and anything else
// gives "?". The pointer must be non-null, which is why callers assert erro first.
std::string ClasseDe(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const Exception& e) { return e.ClassName(); } catch (...) {
        return "?";
    }
}

// Used as a gtest failure message, so it is only evaluated when the assertion fails, which means
// erro is then non-null.
std::string MensagemDe(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) { return e.what(); }
}

class ExecutorThread : public testing::Test {
protected:
    // The static flag limits the registration of the library routines to once per process.
    static void SetUpTestSuite() {
        static bool registrado = false;
        if (!registrado) RegistrarInicializacao(RegistrarRotinasBiblioteca);
        registrado = true;
    }

    // Fixture members are rebuilt for every test, so each test starts on a fresh database with an
    // empty E2E_MOVIMENTO and process arguments that point at it.
    void SetUp() override {
        db_.Isql("CREATE TABLE E2E_MOVIMENTO (ID INTEGER NOT NULL, ORIGEM VARCHAR(20));");
        Argumentos(db_.path());
    }
    // Restores neutral arguments so that later tests in the process do not inherit this test's
    // database or the bad path set by Argumentos.
    void TearDown() override { SetProcessArguments({"test_service"}); }

    static void Argumentos(const std::string& banco) {
        SetProcessArguments({"quorvaneservice", "-pathdb", banco, "-userdb",
                             test::FirebirdDb::user(), "-passdb", test::FirebirdDb::password(),
                             "-reloadtime", "1"});
    }

    // Runs the source once, as the schedule thread would, and waits on the main thread for
    // the end, which runs the termination handler meanwhile.
    Fim Rodar(const std::string& fonte, TLog* log = nullptr) {
        // The executor reads task_ by reference, which the address check below confirms, so the
        // source has to be set before it is constructed.
        task_.Dto().SetCodigo_Fonte(fonte);
        auto* executor = new TExecutorThread(task_, log);
        EXPECT_EQ(&executor->TaskTime(), &task_);
        Fim fim;
        // The handler captures fim by reference; this holds because Rodar blocks on Wait before
        // fim goes out of scope.
        executor->SetOnTerminate([&](TGenericThread& sender) {
            fim.erro = sender.FatalException();
            fim.no_main = IsMainThread();
            fim.classe = sender.ClassName();
        });
        // The completion is taken before Start because the executor may delete itself once
        // started, while the shared_ptr keeps the completion alive for Wait.
        std::shared_ptr<const TThreadCompletion> fim_thread = executor->Completion();
        executor->Start();  // frees itself
        fim_thread->Wait();
        return fim;
    }

    test::TempDir dir_;
    test::FirebirdDb db_;
    // dir_ is declared before task_, so the temporary folder exists when the memory file path is
    // built from it.
    TTaskTime task_{std::make_shared<TArquivoMemoria>(dir_.file("quorvaneservice.mem"))};
};

TEST_F(ExecutorThread, SuccessfulRunEndsWithoutException) {
    const Fim fim = Rodar(
        "var Q: TSQLQuery;\n"
        "begin\n"
        "  IniciarTransacao;\n"
        "  Q := PrepararQuery;\n"
        "  Q.SQL.Text := 'INSERT INTO E2E_MOVIMENTO (ID, ORIGEM) VALUES (1, ''ok'')';\n"
        "  ExecutarOperacao(Q);\n"
        "  Q.Free;\n"
        "  FinalizarTransacao(True);\n"
        "end.");
    EXPECT_FALSE(fim.erro) << MensagemDe(fim.erro);
    EXPECT_TRUE(fim.no_main);
    EXPECT_EQ(fim.classe, "TExecutorThread");
    // isql prints the concatenated text, so "N=1" shows that exactly one row was committed.
    EXPECT_NE(db_.Isql("SELECT 'N=' || COUNT(*) FROM E2E_MOVIMENTO;").find("N=1"),
              std::string::npos);
}

// Every failure is the thread's fatal exception; the message is what the log will show.
TEST_F(ExecutorThread, FailuresBecomeTheThreadsException) {
    // Only the start and end of each message are compared, so the text in the middle can vary.
    struct Caso {
        const char* fonte;
        const char* classe;
        const char* inicio;  // of the message
        const char* final;
    };
    const Caso casos[] = {
        {"begin\n  Valor := 1;\nend.", "ECompilador",
         "Ocorreu um erro ao compilar o código-fonte!\r\nErro: ", "\r\nLinha: 2:3"},
        {"begin\n  raise Exception.Create('Sem saldo');\nend.", "TQor_ExceptionCompilador",
         "Erro desconhecido.\r\n\r\nCamada: Utils\r\nEvento: TQor_Compilador_Executor.Executar"
         "\r\nErro: Sem saldo",
         "Sem saldo\r\nLinha: 2:3"},
        // an open transaction is rolled back when the run ends, whatever ended it
        {"var Q: TSQLQuery;\nbegin\n  IniciarTransacao;\n  Q := PrepararQuery;\n"
         "  Q.SQL.Text := 'INSERT INTO E2E_MOVIMENTO (ID, ORIGEM) VALUES (2, ''falha'')';\n"
         "  ExecutarOperacao(Q);\n  raise Exception.Create('Depois do insert');\nend.",
         "TQor_ExceptionCompilador", "Erro desconhecido.\r\n",
         "\r\nErro: Depois do insert\r\nLinha: 7:3"},
    };
    // All cases share one fixture database, so the final count covers every run.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fonte);
        const Fim fim = Rodar(c.fonte);
        ASSERT_TRUE(fim.erro);
        EXPECT_EQ(ClasseDe(fim.erro), c.classe);
        const std::string mensagem = MensagemDe(fim.erro);
        EXPECT_TRUE(mensagem.starts_with(c.inicio)) << mensagem;
        EXPECT_TRUE(mensagem.ends_with(c.final)) << mensagem;
    }
    // None of the cases leaves a committed row; the third one's insert must have been rolled back
    // when the run failed.
    EXPECT_NE(db_.Isql("SELECT 'N=' || COUNT(*) FROM E2E_MOVIMENTO;").find("N=0"),
              std::string::npos);
}

TEST_F(ExecutorThread, UnreachableDatabaseRunsNoScript) {
    // Overrides the arguments set in SetUp; TearDown resets them.
    Argumentos(dir_.file("nao_existe.fdb"));
    // This marker exists only if the script body ran, so its absence shows that the connection
    // failed before the script started.
    const std::string marca = dir_.file("rodou.txt");
    const Fim fim = Rodar(
        "var L: TStringList;\nbegin\n  L := TStringList.Create;\n"
        "  L.SaveToFile('" +
        marca + "');\nend.");
    ASSERT_TRUE(fim.erro);
    EXPECT_EQ(ClasseDe(fim.erro), "EDatabaseError");
    EXPECT_NE(MensagemDe(fim.erro).find("nao_existe.fdb"), std::string::npos)
        << MensagemDe(fim.erro);
    EXPECT_FALSE(std::filesystem::exists(marca));
}

// Nobody can close a dialog on the server: the message is logged by the executor thread.
TEST_F(ExecutorThread, ScriptMessagesGoToTheLog) {
    char* texto = nullptr;
    size_t tamanho = 0;
    FILE* saida = open_memstream(&texto, &tamanho);
    ASSERT_TRUE(saida);
    {
        TLog log("", saida);
        const Fim fim = Rodar("begin\n  MostrarMensagem('Backup concluído');\nend.", &log);
        EXPECT_FALSE(fim.erro) << MensagemDe(fim.erro);
    }
    // fclose updates texto and tamanho; the buffer belongs to the test and is freed after it is
    // copied.
    std::fclose(saida);
    const std::string registros(texto, tamanho);
    std::free(texto);
    // Each record starts with the name of the thread that logged it, which here is the executor
    // thread.
    EXPECT_TRUE(registros.starts_with("TExecutorThread : ")) << registros;
    EXPECT_NE(registros.find("| Info | "), std::string::npos) << registros;
    EXPECT_NE(registros.find("Backup concluído"), std::string::npos) << registros;
}

}  // namespace
}  // namespace qv

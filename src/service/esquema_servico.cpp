/*
 * Creates the scheduler's history and instance tables on demand. CriarEsquemaServico first checks
 * the system catalog for both tables and returns at once when they exist. Otherwise it runs every
 * statement of InstrucoesEsquemaServico in order, tolerating "already exists" errors. It then
 * checks the catalog again and raises, with the first other error, if either table is still
 * missing.
 */
#include "service/esquema_servico.h"

#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "platform/exception.h"

namespace qv {

// Statements in execution order: the sequence and the tables come before the indexes on them. The
// unique constraints on QOR_SERVICO_EXECUCAO reject a second row with the same non-null
// (FKPONTOENTRADA_AGENDA, PREVISTO) pair or the same non-null EM_EXECUCAO value.
const std::vector<std::string>& InstrucoesEsquemaServico() {
    static const std::vector<std::string> instrucoes{
        "CREATE TABLE QOR_SERVICO_INSTANCIA (\n"
        "    NOME              VARCHAR(100) NOT NULL,\n"
        "    HOST              VARCHAR(100),\n"
        "    PID               INTEGER,\n"
        "    INICIO            TIMESTAMP,\n"
        "    SINAL             TIMESTAMP,\n"
        "    CONSTRAINT PK_QOR_SERVICO_INSTANCIA PRIMARY KEY (NOME)\n"
        ")",
        "CREATE SEQUENCE GEN_QOR_SERVICO_EXECUCAO",
        "CREATE TABLE QOR_SERVICO_EXECUCAO (\n"
        "    PKEXECUCAO            BIGINT NOT NULL,\n"
        "    FKPONTOENTRADA        INTEGER NOT NULL,\n"
        "    FKPONTOENTRADA_AGENDA INTEGER,\n"
        "    CDPONTOENTRADA        VARCHAR(20),\n"
        "    PREVISTO              TIMESTAMP,\n"
        "    INSTANCIA             VARCHAR(100) NOT NULL,\n"
        "    INICIO                TIMESTAMP NOT NULL,\n"
        "    FIM                   TIMESTAMP,\n"
        "    DURACAO_MS            BIGINT,\n"
        "    RESULTADO             VARCHAR(20) NOT NULL,\n"
        "    MENSAGEM              BLOB SUB_TYPE TEXT,\n"
        "    EM_EXECUCAO           INTEGER,\n"
        "    CONSTRAINT PK_QOR_SERVICO_EXECUCAO PRIMARY KEY (PKEXECUCAO),\n"
        "    CONSTRAINT UK_QOR_SERVICO_EXEC_PREVISTO UNIQUE (FKPONTOENTRADA_AGENDA, PREVISTO),\n"
        "    CONSTRAINT UK_QOR_SERVICO_EXEC_EMEXEC UNIQUE (EM_EXECUCAO)\n"
        ")",
        "CREATE INDEX IX_QOR_SERVICO_EXEC_INICIO ON QOR_SERVICO_EXECUCAO (INICIO)",
        "CREATE DESCENDING INDEX IX_QOR_SERVICO_EXEC_PA ON QOR_SERVICO_EXECUCAO (FKPONTOENTRADA, "
        "INICIO)",
        "CREATE DESCENDING INDEX IX_QOR_SERVICO_EXEC_FIM ON QOR_SERVICO_EXECUCAO "
        "(FKPONTOENTRADA_AGENDA, FIM)",
    };
    return instrucoes;
}

namespace {

// The match is exact, so callers pass the upper-case names that the CREATE statements produce.
bool TabelaExiste(TSQLConnection& conexao, const char* tabela) {
    TSQLQuery q(&conexao);
    q.SQL().Add("SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME");
    q.ParamByName("NOME").AsString(tabela);
    q.Open();
    return q.FieldByName("N").AsInteger() > 0;
}

}  // namespace

void CriarEsquemaServico(TSQLConnection& conexao) {
    // Only the two tables are checked; the sequence and the indexes are not.
    auto completo = [&] {
        return TabelaExiste(conexao, "QOR_SERVICO_EXECUCAO") &&
               TabelaExiste(conexao, "QOR_SERVICO_INSTANCIA");
    };
    if (completo()) return;
    std::string falha;
    // Every statement is tried even after one fails, so a schema left half-created by an earlier
    // attempt or by another instance is completed as far as possible.
    for (const std::string& instrucao : InstrucoesEsquemaServico()) {
        // Only the first error whose text lacks "already exists" is kept, for the final message;
        // duplicates are swallowed.
        try {
            conexao.ExecuteDirect(instrucao);
        } catch (const EDatabaseError& e) {
            // Already there: created by another instance meanwhile, or by an attempt that
            // stopped half-way.
            if (std::string(e.what()).find("already exists") == std::string::npos && falha.empty())
                falha = e.what();
        }
    }
    // The catalog decides, not the collected errors: a failure on an index alone does not raise,
    // and if both tables exist despite other errors the function returns normally.
    if (!completo())
        throw EDatabaseError(
            "Não foi possível criar as tabelas do histórico de execuções "
            "(QOR_SERVICO_EXECUCAO, QOR_SERVICO_INSTANCIA): " +
            falha);
}

}  // namespace qv

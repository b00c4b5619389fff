/*
 * Shared e-mail test helpers. Servidor keeps one SmtpSink per mode for the whole process.
 * EmailTest writes the settings file in its constructor; Abrir seeds the database and binds this
 * thread's DAO factory to conn. TearDown undoes that: it destroys the factory, closes the
 * connection, clears QUORVANE_INI and reloads the settings. Cabecalho and Conteudo read the sink's
 * JSON view of a message.
 */
#include "email/email_fixture.h"

#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>

#include "data/factory_dao.h"
#include "db/sql_query.h"
#include "utils/configuracao_servico.h"

namespace qv::test {

SmtpSink& Servidor(SmtpSink::Modo modo) {
    // The function-local static map creates each mode's server on first use, so its port stays the
    // same across tests.
    static std::map<SmtpSink::Modo, std::unique_ptr<SmtpSink>> servidores;
    auto& s = servidores[modo];
    if (!s) s = std::make_unique<SmtpSink>(modo, kUsuario, kSenha);
    return *s;
}

ConfigSmtp ConfigDe(SmtpSink::Modo modo, int ssl) {
    ConfigSmtp c;
    c.porta = Servidor(modo).porta();
    c.ssl = ssl;
    return c;
}

namespace {
// Quotes a SQL literal by doubling single quotes, e.g. O'Brien becomes 'O''Brien'.
std::string Sql(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}
}  // namespace

EmailTest::EmailTest() {
    // Every test starts with the test CA trusted and short time-outs.
    Configurar("CertificadoCA = " + Certificados().ca + "\nTempoLimiteConexao = 5\n" +
               "TempoLimiteLeitura = 5\n");
}

void EmailTest::TearDown() {
    // The factory was given &conn in Abrir; it is destroyed before that connection closes.
    TQor_FactoryDAO::DestruirInstancia();
    if (conn.Connected()) conn.Close();
    // Unsetting the variable and reloading keeps the next test from reading this test's settings
    // file.
    unsetenv("QUORVANE_INI");
    TConfiguracaoServico::Recarregar();
}

std::string SqlConfig(const ConfigSmtp& c) {
    return "INSERT INTO BA_CONFIGNOTIFICACAOEMAIL (PKCONFIGNOTIFICACAOEMAIL, CDEMPRESA, "
           "ENDERECOSMTP, USUARIO, SENHA, EMITENTE, PORTA, SSL, PRIORIDADE) VALUES (1, 1, " +
           Sql(c.endereco) + ", " + Sql(c.usuario) + ", " + Sql(c.senha) + ", " + Sql(c.emitente) +
           ", " + std::to_string(c.porta) + ", " + std::to_string(c.ssl) + ", " +
           std::to_string(c.prioridade) + ");\n";
}

void EmailTest::Abrir(const ConfigSmtp* c, const std::string& sql_extra) {
    std::string sql =
        "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA, DSEMPRESA_EMAIL) VALUES (1, 'Loja', "
        "'<b>Loja Exemplo</b> - Depto. Financeiro');\n"
        "INSERT INTO BA_PARAMETRODAO (CDPARAMETRODAO, VALOR) VALUES ('CDEMPRESA_FISICA', '1');\n";
    if (c) sql += SqlConfig(*c);
    // The rows are written through isql before the connection is opened, so the connection sees
    // them from the start.
    db.Isql(sql + sql_extra);
    conn.Params = db.ConnectionParams();
    conn.Open();
    TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
}

void EmailTest::Executar(const std::string& sql) {
    size_t inicio = 0;
    while (inicio < sql.size()) {
        // find returns npos after the last ';', and min clamps that to the end, so "A;B" runs A
        // and then B. Empty or whitespace-only pieces, such as after a trailing ';', are skipped.
        size_t fim = std::min(sql.find(';', inicio), sql.size());
        const std::string comando = sql.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (comando.find_first_not_of(" \r\n\t") == std::string::npos) continue;
        TSQLQuery q(&conn);
        q.SQL().Add(comando);
        q.ExecSQL();
    }
}

void EmailTest::Configurar(const std::string& secao_email) {
    const std::string ini = dir.file("quorvaneservice.ini");
    WriteFile(ini, "[Email]\n" + secao_email);
    setenv("QUORVANE_INI", ini.c_str(), 1);
    TConfiguracaoServico::Recarregar();
}

std::string Cabecalho(const nlohmann::json& m, const std::string& nome) {
    // Header names compare case-insensitively and the first match wins; each header is a [name,
    // value] pair.
    for (const auto& h : m["headers"])
        if (strcasecmp(h[0].get<std::string>().c_str(), nome.c_str()) == 0)
            return h[1].get<std::string>();
    return "";
}

std::string Conteudo(const nlohmann::json& m, size_t i) {
    return DecodificarBase64(m["parts"][i]["payload_b64"].get<std::string>());
}

}  // namespace qv::test

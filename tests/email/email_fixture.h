#pragma once
// What the e-mail tests share: a fresh ERP database with the physical company and its SMTP
// configuration row, the thread's DAO factory on it, the service's settings file, and the
// local SMTP servers (started once per test process, one per mode, all requiring AUTH).
#include <gtest/gtest.h>

#include <string>

#include "db/sql_connection.h"
#include "email/smtp_sink.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv::test {

inline const std::string kUsuario = "notificador";
inline const std::string kSenha = "s3nh@-Secreta";

// The server of that mode, started on first use and kept to the end of the process.
SmtpSink& Servidor(SmtpSink::Modo modo);

// A configuration row of company 1 (the physical company): host 127.0.0.1.
struct ConfigSmtp {
    int porta = 0;
    int ssl = 1;
    std::string usuario = kUsuario;
    std::string senha = kSenha;
    std::string emitente = "ERP Quorvane <erp@loja.com.br>";
    int prioridade = 2;
    std::string endereco = "127.0.0.1";
};

class EmailTest : public ::testing::Test {
protected:
    EmailTest();
    void TearDown() override;

    // The company, its e-mail heading and (unless omitted) its configuration row, then the
    // connection of this thread's factory.
    void Abrir(const ConfigSmtp* config, const std::string& sql_extra = "");
    void Abrir(const ConfigSmtp& config) { Abrir(&config); }
    // Runs statements (';' separated, none containing ';') on the open connection, each
    // committed.
    void Executar(const std::string& sql);
    // Writes the [Email] section of the service's settings file and makes it current.
    void Configurar(const std::string& secao_email);

    FirebirdDb db;
    TSQLConnection conn;
    TempDir dir;
};

// The INSERT of the configuration row.
std::string SqlConfig(const ConfigSmtp& config);

// The configuration of a server of the test process's sinks.
ConfigSmtp ConfigDe(SmtpSink::Modo modo, int ssl);

// The text of header `nome` in a message as the sink read it ("" when absent).
std::string Cabecalho(const nlohmann::json& m, const std::string& nome);
// The decoded bytes of part i.
std::string Conteudo(const nlohmann::json& m, size_t i);

}  // namespace qv::test

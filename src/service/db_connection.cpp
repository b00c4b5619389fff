#include "service/db_connection.h"

#include "platform/text.h"
#include "service/configuracao_execucao.h"
#include "service/parametros.h"

namespace qv {

TDadosConexao TDadosConexao::DaLinhaDeComando() {
    TParametros parametros;
    return {Trim(parametros.PathDb()), Trim(parametros.UserDb()),
            SenhaBanco(Trim(parametros.PassDb()))};
}

TDBConnection::TDBConnection() : FOwned(std::make_unique<TSQLConnection>()) {
    FConnection = FOwned.get();
    ConfigurarConnection();
}

TDBConnection::TDBConnection(const TDadosConexao& dados)
    : FOwned(std::make_unique<TSQLConnection>()) {
    FConnection = FOwned.get();
    ConfigurarConnection(dados);
}

TDBConnection::~TDBConnection() { FConnection = nullptr; }

void TDBConnection::ConfigurarConnection() {
    ConfigurarConnection(TDadosConexao::DaLinhaDeComando());
}

void TDBConnection::ConfigurarConnection(const TDadosConexao& dados) {
    FConnection->ConnectionName = "Firebird";
    FConnection->DriverName = "Firebird";
    // What the service relies on: dialect 3, ISO 8859-1 text, read-committed transactions
    // that wait on locks, commits that end the transaction, whole blobs, exact decimals and
    // rows fetched on demand. The access layer always works this way; the entries record it.
    FConnection->Params = {
        "DataBase=" + dados.PathDb,
        "User_Name=" + dados.UserDb,
        "Password=" + dados.PassDb,
        "SQLDialect=3",
        "TransIsolation=ReadCommitted",
        "WaitOnLocks=True",
        "CommitRetain=False",
        "BlobSize=-1",
        "EnableBCD=True",
        "FetchAll=False",
        "CharSet=ISO8859_1",
    };
    FConnection->LoginPrompt = false;
    FConnection->Open();
}

}  // namespace qv

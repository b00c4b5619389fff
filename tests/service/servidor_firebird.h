#pragma once
// A Firebird server of the test's own (Debian package firebird3.0-server): its own root folder
// in a temporary folder (configuration, a security database where SYSDBA's password is
// masterkey, lock and temporary folders, the databases), listening on a free loopback port.
// When the test runs as root the server runs as the unprivileged user `firebird` of the
// package; otherwise as the test's own user. It can be stopped and started again on the same
// port (a database that becomes unreachable for a while), and is stopped when destroyed.
//
//   test::ServidorFirebird servidor;
//   const std::string banco = servidor.NovoBanco("erp.fdb", "INSERT INTO ...;");
//   service.Iniciar(banco);   // "127.0.0.1/<port>:<folder>/erp.fdb"
#include <sys/types.h>

#include <string>

#include "support/temp_dir.h"

namespace qv::test {

class ServidorFirebird {
public:
    // Why the server cannot run here (no server binary), or empty.
    static std::string Indisponivel();

    // Starts the server; throws std::runtime_error when it does not answer.
    ServidorFirebird();
    ~ServidorFirebird();
    ServidorFirebird(const ServidorFirebird&) = delete;
    ServidorFirebird& operator=(const ServidorFirebird&) = delete;

    void Parar();
    void Iniciar();
    bool Rodando() const { return pid_ > 0; }
    int Porta() const { return porta_; }

    // A new database of the ERP schema plus `sql` (run on it first, by the embedded engine),
    // served by this server: the connection path a client gives.
    std::string NovoBanco(const std::string& nome, const std::string& sql = "");
    // Statements run through the server by isql; returns isql's output.
    std::string Isql(const std::string& banco, const std::string& sql) const;

private:
    TempDir dir_;
    int porta_ = 0;
    pid_t pid_ = 0;
    bool como_firebird_ = false;
};

}  // namespace qv::test

#pragma once
// The database connection of one thread, set up from the command line (-pathdb, -userdb,
// -passdb; an empty password is looked up as SenhaBanco says) and open from construction to
// destruction. Hand Connection() to the DAO factory and the script container; never share it
// between threads.
#include <memory>
#include <string>

#include "data/generic_layers.h"

namespace qv {

// Where and as whom to connect.
struct TDadosConexao {
    std::string PathDb, UserDb, PassDb;
    // From the process's command line (raises EParametros when it no longer checks); the
    // password resolved by SenhaBanco.
    static TDadosConexao DaLinhaDeComando();
};

class TDBConnection : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TDBConnection)
    // Raises EParametros for a command line that no longer checks, or EDatabaseError with
    // Firebird's message when the database cannot be opened.
    TDBConnection();
    // The same from given settings (the operator's command, which has options of its own).
    explicit TDBConnection(const TDadosConexao& dados);
    ~TDBConnection() override;
    TDBConnection(const TDBConnection&) = delete;
    TDBConnection& operator=(const TDBConnection&) = delete;

    void ConfigurarConnection();
    void ConfigurarConnection(const TDadosConexao& dados);

private:
    std::unique_ptr<TSQLConnection> FOwned;
};

}  // namespace qv

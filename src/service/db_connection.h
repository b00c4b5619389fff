#pragma once
// The database connection of one thread, set up from the command line (-pathdb, -userdb,
// -passdb) and open from construction to destruction. Hand Connection() to the DAO factory
// and the script container; never share it between threads.
#include <memory>

#include "data/generic_layers.h"

namespace qv {

class TDBConnection : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TDBConnection)
    // Raises EParametros for a command line that no longer checks, or EDatabaseError with
    // Firebird's message when the database cannot be opened.
    TDBConnection();
    ~TDBConnection() override;
    TDBConnection(const TDBConnection&) = delete;
    TDBConnection& operator=(const TDBConnection&) = delete;

    void ConfigurarConnection();

private:
    std::unique_ptr<TSQLConnection> FOwned;
};

}  // namespace qv

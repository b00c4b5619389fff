#pragma once
// The last step of a program that used the database, once its work is done and its own
// threads are joined: the client library is shut down, so the embedded engine's threads are
// gone, and then the address-sanitizer build's leak check runs on the quiet process.
#include "db/sql_connection.h"
#include "platform/leak_check.h"

namespace qv {

inline void FinishDatabaseProgram() {
    ShutdownDatabaseClient();
    CheckLeaksBeforeExit();
}

}  // namespace qv

#pragma once
// The scheduler's own tables (run claims and history, instances). The service creates them
// when a database lacks them, so a site needs no upgrade step; sql/schema.sql holds the same
// statements for the test and demo databases.
#include <string>
#include <vector>

namespace qv {

class TSQLConnection;

// The statements, in order, each as it stands in sql/schema.sql.
const std::vector<std::string>& InstrucoesEsquemaServico();

// Creates the tables that are missing; another instance creating them at the same moment is
// no error. Raises EDatabaseError when the user may not create them.
void CriarEsquemaServico(TSQLConnection& conexao);

}  // namespace qv

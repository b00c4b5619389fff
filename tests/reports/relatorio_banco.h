#pragma once
// A fresh ERP database with a sales table and reports defined in it, and a way to run an
// autonomous program against it the way the executor thread does.
#include <gtest/gtest.h>

#include <string>

#include "db/sql_connection.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv::test {

// A SQL string literal: quotes doubled.
std::string Literal(const std::string& text);

class RelatorioBanco : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Statements to run before the connection opens (the embedded engine admits one process).
    virtual std::string Preparo() { return {}; }
    // False for tests that hand the database to another process (the service).
    virtual bool Conectar() { return true; }

    // "INSERT ..." of a report with its scripts (TIPO 0 first, then the sub-reports) and
    // parameters ("NOME" active, "-NOME" inactive).
    static std::string Relatorio(int pk, const std::string& codigo, const std::string& descricao,
                                 const std::string& principal,
                                 const std::vector<std::string>& subRelatorios,
                                 const std::vector<std::string>& parametros);

    // Runs the program as the executor thread does; the error message, or "" when it ran.
    std::string RodarPA(const std::string& fonte);

    FirebirdDb db;
    TSQLConnection conn;
    TempDir dir;
};

// A main report script that fills CDSRelatorio with the sales from the parameter INICIO on.
extern const char* kScriptVendas;
// A sub-report script that lists each seller once, from the main dataset.
extern const char* kSubVendedores;

}  // namespace qv::test

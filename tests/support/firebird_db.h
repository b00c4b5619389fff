#pragma once
// A fresh ERP database for one test: sql/schema.sql applied to a new ISO8859_1 database in a
// temporary folder, opened by the embedded engine (no server needed). The schema is built
// once per test process by isql and copied for every FirebirdDb, so a fixture costs a file
// copy.
//
//   qv::test::FirebirdDb db;
//   db.Isql("INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (1, 'Loja');");
//   conn.Params = db.ConnectionParams();
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qv::test {

class FirebirdDb {
public:
    FirebirdDb();

    const std::string& path() const { return path_; }
    static const char* user() { return "SYSDBA"; }
    static const char* password() { return "masterkey"; }
    // "DataBase=...", "User_Name=...", "Password=..." for TSQLConnection::Params.
    std::vector<std::string> ConnectionParams() const;

    // Runs statements (UTF-8 text, ';' terminated) through isql on this database and commits
    // them. Fails the current test with isql's output on any error; returns the output.
    // The embedded engine opens a database file for one process at a time: call this before
    // this process opens its own connection to the database, or after closing it.
    std::string Isql(const std::string& sql) const;

private:
    TempDir dir_;
    std::string path_;
};

}  // namespace qv::test

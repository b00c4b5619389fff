#pragma once
// The benchmark database shared by the benchmarks: a temporary embedded database with one
// table of (by default) a million rows,
//   LINHAS (ID INTEGER NOT NULL, NOME VARCHAR(40), VALOR NUMERIC(15,2), DATA DATE, GRUPO INTEGER)
// built by isql-fb and removed with the object. The embedded engine opens a database for one
// attachment at a time, so whatever reads it attaches, reads and detaches in turn.
#include <filesystem>
#include <string>
#include <vector>

namespace qv::bench {

constexpr int kLinhas = 1000000;
constexpr const char* kSelectLinhas = "SELECT ID, NOME, VALOR, DATA, GRUPO FROM LINHAS";

class LinhasDb {
public:
    // nome and valor: SQL expressions over the row number :I that fill NOME and VALOR.
    LinhasDb(const std::string& nome, const std::string& valor, int linhas = kLinhas);
    ~LinhasDb();
    LinhasDb(const LinhasDb&) = delete;
    LinhasDb& operator=(const LinhasDb&) = delete;

    const std::string& Path() const { return path_; }
    const std::filesystem::path& Dir() const { return dir_; }
    // "DataBase=...", "User_Name=...", "Password=..." for TSQLConnection::Params.
    std::vector<std::string> ConnectionParams() const;

private:
    std::filesystem::path dir_;
    std::string path_;
};

// Runs an isql-fb script; throws when isql fails.
void RunIsql(const std::string& script);

// Attaches to path with bare client calls (SYSDBA, ISO 8859-1), as a hand-written client
// does; throws when it fails. Detach with isc_detach_database.
unsigned int AttachDirectly(const std::string& path);

// What a hand-written client does with kSelectLinhas: one output buffer, fetch, read each
// value in place. Returns a sum over the values so the work cannot be skipped.
long long FetchLinhasDirectly(const std::string& path);

}  // namespace qv::bench

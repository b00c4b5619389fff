// Fetching 1,000,000 rows of five columns (INTEGER, VARCHAR(40), NUMERIC(15,2), DATE, INTEGER)
// from an embedded database: through TSQLQuery with typed reads of every value, through a
// minimal direct libfbclient loop over the same rows, and through isql-fb writing to
// /dev/null. Target: our layer within 1.3 times the direct loop. BM_Comparacao runs both in
// turn and fails when the target is missed.
//
// Each run attaches, fetches everything and detaches; the embedded engine opens a database
// exclusively, so the three never overlap.
#include <benchmark/benchmark.h>
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/sql_connection.h"
#include "db/sql_query.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRows = 1000000;
const char* const kSelect = "SELECT ID, NOME, VALOR, DATA, GRUPO FROM LINHAS";

void RunIsql(const std::string& script) {
    std::string cmd = "isql-fb -q -b -i '" + script + "' > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("isql-fb failed: " + script);
}

// The database with the rows, built once per run of the benchmark binary.
class Banco {
public:
    static Banco& Get() {
        static Banco b;
        return b;
    }
    const std::string& Path() const { return path_; }
    const std::string& SelectScript() const { return select_; }

private:
    Banco() {
        char templ[] = "/tmp/qvbench-XXXXXX";
        if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp");
        dir_ = templ;
        path_ = (dir_ / "bench.fdb").string();
        std::string create = (dir_ / "create.sql").string();
        std::ofstream(create) << "SET SQL DIALECT 3;\n"
                                 "CREATE DATABASE '" << path_ << "' USER 'SYSDBA' PASSWORD 'masterkey' "
                                 "PAGE_SIZE 16384 DEFAULT CHARACTER SET ISO8859_1;\n"
                                 "CREATE TABLE LINHAS (ID INTEGER NOT NULL, NOME VARCHAR(40), "
                                 "VALOR NUMERIC(15,2), DATA DATE, GRUPO INTEGER);\n"
                                 "COMMIT;\n"
                                 "SET TERM ^;\n"
                                 "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                                 "  WHILE (I < " << kRows << ") DO BEGIN\n"
                                 "    INSERT INTO LINHAS VALUES (:I, 'Cliente ' || :I || ' São João',\n"
                                 "      :I * 0.37, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), MOD(:I, 97));\n"
                                 "    I = I + 1;\n"
                                 "  END\n"
                                 "END^\n"
                                 "SET TERM ;^\n"
                                 "COMMIT;\n";
        RunIsql(create);
        select_ = (dir_ / "select.sql").string();
        std::ofstream(select_) << "CONNECT '" << path_ << "' USER 'SYSDBA' PASSWORD 'masterkey';\n"
                               << kSelect << ";\n";
    }
    ~Banco() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::string path_, select_;
};

long long PelaCamada() {
    qv::TSQLConnection c;
    c.Params = {"DataBase=" + Banco::Get().Path(), "User_Name=SYSDBA", "Password=masterkey"};
    c.Open();
    qv::TSQLQuery q(&c);
    q.SQL().Add(kSelect);
    long long soma = 0;
    size_t texto = 0;
    q.Open();
    qv::TField& id = q.Fields(0);
    qv::TField& nome = q.Fields(1);
    qv::TField& valor = q.Fields(2);
    qv::TField& data = q.Fields(3);
    qv::TField& grupo = q.Fields(4);
    for (; !q.Eof(); q.Next()) {
        soma += id.AsInteger();
        texto += nome.AsString().size();
        soma += valor.AsBCD().Unscaled();
        soma += static_cast<long long>(data.AsDateTime());
        soma += grupo.AsInteger();
    }
    q.Close();
    benchmark::DoNotOptimize(texto);
    return soma;
}

void Check(const ISC_STATUS* st) {
    if (st[0] == 1 && st[1] != 0) {
        isc_print_status(st);
        throw std::runtime_error("libfbclient call failed");
    }
}

// What a hand-written client does: one output buffer, fetch, read each value in place.
long long Direto() {
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    std::string path = Banco::Get().Path();
    char dpb[64];
    char* p = dpb;
    *p++ = isc_dpb_version1;
    *p++ = isc_dpb_user_name;
    *p++ = 6;
    std::memcpy(p, "SYSDBA", 6);
    p += 6;
    *p++ = isc_dpb_password;
    *p++ = 9;
    std::memcpy(p, "masterkey", 9);
    p += 9;
    *p++ = isc_dpb_lc_ctype;
    *p++ = 9;
    std::memcpy(p, "ISO8859_1", 9);
    p += 9;
    isc_attach_database(st, 0, path.c_str(), &db, static_cast<short>(p - dpb), dpb);
    Check(st);
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    isc_start_transaction(st, &tr, 1, &db, sizeof tpb, tpb);
    Check(st);
    isc_dsql_allocate_statement(st, &db, &stmt);
    Check(st);
    XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(5)));
    out->version = SQLDA_VERSION1;
    out->sqln = 5;
    isc_dsql_prepare(st, &tr, &stmt, 0, kSelect, 3, out);
    Check(st);
    ISC_LONG id = 0, grupo = 0;
    ISC_INT64 valor = 0;
    ISC_DATE data = 0;
    char nome[44];
    short ind[5];
    void* bufs[5] = {&id, nome, &valor, &data, &grupo};
    for (int i = 0; i < 5; ++i) {
        out->sqlvar[i].sqldata = static_cast<char*>(bufs[i]);
        out->sqlvar[i].sqlind = &ind[i];
    }
    isc_dsql_execute(st, &tr, &stmt, 3, nullptr);
    Check(st);
    long long soma = 0;
    size_t texto = 0;
    while (isc_dsql_fetch(st, &stmt, 3, out) == 0) {
        short len;
        std::memcpy(&len, nome, 2);
        std::string s(nome + 2, static_cast<size_t>(len));
        texto += s.size();
        soma += id + valor + (data - 15018) + grupo;
    }
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    isc_detach_database(st, &db);
    std::free(out);
    benchmark::DoNotOptimize(texto);
    return soma;
}

void BM_PelaCamada(benchmark::State& state) {
    Banco::Get();
    for (auto _ : state) benchmark::DoNotOptimize(PelaCamada());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LoopDireto(benchmark::State& state) {
    Banco::Get();
    for (auto _ : state) benchmark::DoNotOptimize(Direto());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_IsqlParaDevNull(benchmark::State& state) {
    Banco::Get();
    for (auto _ : state) RunIsql(Banco::Get().SelectScript());
    state.SetItemsProcessed(state.iterations() * kRows);
}

double Segundos(long long (*f)()) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Alternates the two fetches and compares the best of each, so a busy machine affects both.
void BM_Comparacao(benchmark::State& state) {
    Banco::Get();
    for (auto _ : state) {
        if (PelaCamada() != Direto()) {
            state.SkipWithError("the two fetches read different numbers");
            return;
        }
        double camada = 1e9, direto = 1e9;
        for (int i = 0; i < 3; ++i) {
            camada = std::min(camada, Segundos(PelaCamada));
            direto = std::min(direto, Segundos(Direto));
        }
        state.counters["camada_s"] = camada;
        state.counters["direto_s"] = direto;
        state.counters["razao"] = camada / direto;
        if (camada > 1.3 * direto) state.SkipWithError("access layer slower than 1.3x the direct loop");
    }
}

BENCHMARK(BM_PelaCamada)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoopDireto)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_IsqlParaDevNull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Comparacao)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

#include "data/factory_dao.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "db/sql_connection.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {

namespace {

// ---- DAO classes by name -------------------------------------------------------------

struct ClassTable {
    std::shared_mutex mu;
    std::map<std::string, TQor_DAOClass> byUpperName;
};

ClassTable& Classes() {
    static ClassTable* t = new ClassTable;  // lives to the end of the process
    return *t;
}

// ---- one factory per thread ----------------------------------------------------------

struct FactoryTable {
    std::mutex mu;  // the only lock around the registry
    std::map<std::thread::id, TQor_FactoryDAO*> byThread;
};

FactoryTable& Factories() {
    static FactoryTable* t = new FactoryTable;  // never freed: threads may outlive statics
    return *t;
}

// Removes the calling thread's factory from the registry and hands it over (nullptr when
// the thread has none).
TQor_FactoryDAO* TakeThisThreadsFactory() {
    auto& t = Factories();
    std::lock_guard lock(t.mu);
    auto it = t.byThread.find(std::this_thread::get_id());
    if (it == t.byThread.end()) return nullptr;
    TQor_FactoryDAO* f = it->second;
    t.byThread.erase(it);
    return f;
}

// Removes the ending thread's factory. Its connection belonged to the thread and may be gone
// already, so the factory is detached from it before it is freed; the connection's owner
// rolls back what is still open when it closes.
struct ThreadEndGuard {
    bool armed = false;
    ~ThreadEndGuard() {
        if (!armed) return;
        TQor_FactoryDAO* f = TakeThisThreadsFactory();
        if (f == nullptr) return;
        f->SetConnection(nullptr);
        delete f;
    }
};
thread_local ThreadEndGuard threadEnd;

std::string Format2(const char* prefix, const std::string& nome, const std::string& banco) {
    return std::string(prefix) + "T" + nome + banco + "DAO";
}

// The list semantics of the platform's string lists: text splits at CR LF, CR or LF, and a
// trailing line break adds no empty line; the text of a list ends every line with CR LF.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\r\n";
    return t;
}

}  // namespace

void TQor_DAORegistry::Registrar(TQor_DAOClass classe) {
    auto& t = Classes();
    std::unique_lock lock(t.mu);
    std::string key = UpperCase(classe.nome);
    // The first registration stays: entries are read without the lock once found.
    t.byUpperName.try_emplace(std::move(key), std::move(classe));
}

const TQor_DAOClass* TQor_DAORegistry::Buscar(const std::string& nome) {
    auto& t = Classes();
    std::shared_lock lock(t.mu);
    auto it = t.byUpperName.find(UpperCase(nome));
    // Entries are never removed, so the pointer stays valid after the lock is released.
    return it == t.byUpperName.end() ? nullptr : &it->second;
}

TQor_FactoryDAO* TQor_FactoryDAO::GetInstancia() {
    auto& t = Factories();
    std::lock_guard lock(t.mu);
    auto& slot = t.byThread[std::this_thread::get_id()];
    if (slot == nullptr) {
        slot = new TQor_FactoryDAO();
        threadEnd.armed = true;
    }
    return slot;
}

void TQor_FactoryDAO::DestruirInstancia() { delete TakeThisThreadsFactory(); }

TQor_FactoryDAO::TQor_FactoryDAO() = default;

TQor_FactoryDAO::~TQor_FactoryDAO() {
    try {
        if (VerificarTransacao()) FinalizarTransacao(false);
    } catch (...) {
        // A transaction begun by other code on the connection is not ours to end.
    }
}

template <class Result>
Result TQor_FactoryDAO::Despachar(TQor_GenericDTO* dto, const std::string& nomeMetodo) {
    if (dto == nullptr) throw Exception("Registro não informado");
    const TQor_DAOClass* classe = TQor_DAORegistry::Buscar("T" + dto->Nome() + FConecBanco + "DAO");
    if (classe == nullptr)
        throw TQor_ExceptionCompilador(
            Format2("Classe não encontrada: ", dto->Nome(), FConecBanco) + ".");
    std::unique_ptr<TQor_FirebirdDAO> instancia = classe->criar();
    auto it = classe->metodos.find(nomeMetodo);
    if (it == classe->metodos.end()) {
        // The method table is exact-case; look again without regard to case.
        for (auto m = classe->metodos.begin(); m != classe->metodos.end(); ++m)
            if (SameText(m->first, nomeMetodo)) it = m;
    }
    std::string nomeCompleto = Format2("", dto->Nome(), FConecBanco) + "." + nomeMetodo;
    if (it == classe->metodos.end())
        throw TQor_ExceptionCompilador("Método não encontrado: " + nomeCompleto + ".");
    instancia->SetConnection(FConnection);
    using Method =
        std::conditional_t<std::is_same_v<Result, bool>, TQor_DAOMetodoBool, TQor_DAOMetodoQuery>;
    const Method* metodo = std::get_if<Method>(&it->second);
    if (metodo == nullptr)
        throw TQor_ExceptionCompilador(
            "Método " + nomeCompleto + " não devolve " +
            (std::is_same_v<Result, bool> ? "um valor lógico." : "uma consulta."));
    return (*metodo)(*instancia, dto);
}

std::unique_ptr<TSQLQuery> TQor_FactoryDAO::BuscaQuery(TQor_GenericDTO* dto,
                                                       const std::string& nomeMetodo) {
    if (dto == nullptr) return nullptr;
    return Guard("BuscaQuery",
                 [&] { return Despachar<std::unique_ptr<TSQLQuery>>(dto, nomeMetodo); });
}

bool TQor_FactoryDAO::BuscarRegistro(TQor_GenericDTO* dto, const std::string& nomeMetodo) {
    return Guard("BuscarRegistro", [&] { return Despachar<bool>(dto, nomeMetodo); });
}

bool TQor_FactoryDAO::ExecuteMetodo(const std::string& nomeMetodo, TQor_GenericDTO* dto) {
    return Guard("ExecuteMetodo", [&] { return Despachar<bool>(dto, nomeMetodo); });
}

TDBXTransaction* TQor_FactoryDAO::TransacaoAtual() const {
    if (FTransacao != nullptr && FConnection != nullptr && FConnection == FConexaoTransacao &&
        FConnection->Owns(FTransacao))
        return FTransacao;
    return nullptr;
}

void TQor_FactoryDAO::IniciarTransacao() {
    if (FConnection == nullptr) throw EDatabaseError("Conexão com o banco de dados não definida");
    TDBXTransaction* anterior = TransacaoAtual();
    FTransacao = nullptr;
    FConnection->RollbackIncompleteFreeAndNil(anterior);
    FTransacao = FConnection->BeginTransaction();
    FConexaoTransacao = FConnection;
}

void TQor_FactoryDAO::FinalizarTransacao(bool comitar) {
    TDBXTransaction* tx = TransacaoAtual();
    FTransacao = nullptr;
    FConexaoTransacao = nullptr;
    if (FConnection == nullptr)
        throw EDatabaseError("Objeto de transação inválido: nenhuma transação aberta");
    if (comitar)
        FConnection->CommitFreeAndNil(tx);
    else
        FConnection->RollbackFreeAndNil(tx);
}

bool TQor_FactoryDAO::VerificarTransacao() const {
    return FConnection != nullptr && FConnection->InTransaction();
}

std::vector<std::string> TQor_FactoryDAO::LinhasExportacao(const TSQLQuery& query) {
    std::vector<std::string> linhas = SplitLines(query.SQL().Text());
    std::string texto = JoinLines(linhas);
    while (texto.find("  ") != std::string::npos) texto = ReplaceAll(texto, "  ", " ");
    linhas = SplitLines(texto);
    const std::pair<const char*, const char*> quebras[] = {
        {"FROM", "\rFROM"}, {"WHERE", "\rWHERE"}, {"AND", "\rAND"}, {",", ",\r"}};
    for (const auto& [de, para] : quebras)
        linhas = SplitLines(ReplaceAll(JoinLines(linhas), de, para));

    const TParams& params = query.Params();
    if (params.Count() > 0) {
        linhas.push_back("/*");
        linhas.push_back("----    PARÂMETROS    ----");
        std::string valores;
        for (int i = 0; i < params.Count(); ++i) {
            const TParam& p = params[i];
            if (valores.find(p.Name()) != std::string::npos) continue;
            if (!valores.empty()) valores += " \r";
            valores += p.Name() + ":\t\t" + p.AsString();
        }
        linhas.push_back("----    PARÂMETROS    ----");
        linhas.push_back(valores);
        linhas.push_back("*/");
    }
    return linhas;
}

void TQor_FactoryDAO::ExportarSQL(TSQLQuery& query, const std::string& caminhoCompleto) const {
    std::string texto = Utf8ToCp1252(JoinLines(LinhasExportacao(query)), Unmappable::Replace);
    namespace fs = std::filesystem;
    fs::path destino(caminhoCompleto);
    std::error_code ec;
    if (destino.has_parent_path() && !fs::exists(destino.parent_path(), ec)) {
        fs::create_directories(destino.parent_path(), ec);
        if (ec)
            throw EInOutError("Não foi possível criar a pasta \"" + destino.parent_path().string() +
                              "\": " + ec.message());
    }
    std::ofstream out(destino, std::ios::binary | std::ios::trunc);
    if (out) out.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    if (!out) throw EInOutError("Não foi possível gravar o arquivo \"" + caminhoCompleto + "\"");
}

}  // namespace qv

/*
 * Saves and loads a client dataset as a JSON document holding the field specs, the index
 * definitions with their options as names, and every record as an array with one value per field.
 * Values are mapped by storage kind: integers and booleans as JSON numbers and booleans, decimals
 * as text, date kinds as date/time text, binary fields as Base64, and null as null. Loading checks
 * format and version, builds a new RecordStore from the specs, fills it row by row, replaces the
 * index definitions and then hands the store to LoadStore. Malformed content raises EDatabaseError
 * through Invalid, and file open or write failures raise EInOutError.
 */
#include "dataset/dataset_file.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dataset/client_dataset.h"
#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/paths.h"

namespace qv {

namespace {

using nlohmann::json;

// Entry i names the option with mask 1 << i, so ixPrimary (1) is entry 0 and ixNonMaintained (32)
// is entry 5. Saving and loading both depend on this order.
const char* const kIndexOptionNames[] = {"ixPrimary",         "ixUnique",     "ixDescending",
                                         "ixCaseInsensitive", "ixExpression", "ixNonMaintained"};

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each group of three bytes becomes four characters, with '=' for the bytes that are missing. For
// example "Ma" gives n = 0x4D6100, whose 6-bit groups 19, 22 and 4 write "TWE" and then '='.
std::string ToBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// Gathers 6 bits per character and emits a byte whenever 8 or more are held. It stops at the first
// '=', and it returns false for any character outside the alphabet. Fewer than 8 leftover bits are
// dropped.
bool FromBase64(std::string_view text, std::string& out) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* p = std::char_traits<char>::find(kBase64, 64, c);
        if (!p) return false;
        acc = (acc << 6) | static_cast<uint32_t>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

// Date fields write only the date, time fields write only the time with milliseconds, and the
// other date kinds write both joined by 'T'.
std::string DateText(TDateTime v, TFieldType type) {
    char buf[40];
    DateParts d = DecodeDate(v);
    TimeParts t = DecodeTime(v);
    if (type == ftDate)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    else if (type == ftTime)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second,
                      t.millisecond);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year, d.month, d.day,
                      t.hour, t.minute, t.second, t.millisecond);
    return buf;
}

// Accepts a date, a time, or both joined by 'T'. A date part is read only when the text has at
// least 10 characters and '-' at index 4, and the time part needs all four numbers with nothing
// after them.
bool ParseDateText(const std::string& s, TDateTime& out) {
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, se = 0, ms = 0;
    TDateTime date = 0, time = 0;
    const char* rest = s.c_str();
    int n = 0;
    if (s.size() >= 10 && s[4] == '-') {
        if (std::sscanf(rest, "%4d-%2d-%2d%n", &y, &mo, &d, &n) != 3) return false;
        if (!TryEncodeDate(y, mo, d, date)) return false;
        rest += n;
        if (*rest == 'T') ++rest;
    }
    if (*rest) {
        if (std::sscanf(rest, "%2d:%2d:%2d.%3d%n", &h, &mi, &se, &ms, &n) != 4) return false;
        if (rest[n] || !TryEncodeTime(h, mi, se, ms, time)) return false;
    }
    // before 1899-12-30 the time is a positive fraction of a negative day number
    out = date < 0 ? date - time : date + time;
    return true;
}

// These kinds use Float storage but are written as text rather than as numbers.
bool IsDateType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp;
}

// Null is checked first, so the switch only sees cells that hold a value. Decimals are written as
// text at the column's scale, so no digits depend on JSON number handling.
json ValueToJson(const RecordStore& s, int col, uint32_t row) {
    if (s.IsNull(col, row)) return nullptr;
    const FieldSpec& f = s.specs()[static_cast<size_t>(col)];
    switch (s.Kind(col)) {
        case StorageKind::Int32:
        case StorageKind::Int64: return s.GetInt(col, row);
        case StorageKind::Boolean: return s.GetInt(col, row) != 0;
        case StorageKind::Decimal: return Decimal(s.GetUnscaled(col, row), s.Scale(col)).ToString();
        case StorageKind::Float:
            if (IsDateType(f.type)) return DateText(s.GetFloat(col, row), f.type);
            return s.GetFloat(col, row);
        case StorageKind::Text: {
            std::string_view t = s.GetText(col, row);
            if (IsBinaryType(f.type)) return ToBase64(t);
            return std::string(t);
        }
    }
    // Reached only for a storage kind the switch does not list.
    return nullptr;
}

// Each load error names the file. Because the function is noreturn, callers can use it as the last
// step of a failing branch.
[[noreturn]] void Invalid(const std::string& path, const std::string& why) {
    throw EDatabaseError("Arquivo de dados inválido \"" + path + "\": " + why);
}

// record is 0-based, and the message shows it 1-based.
void JsonToValue(const json& v, RecordStore& s, int col, uint32_t row, const std::string& path,
                 size_t record) {
    if (v.is_null()) return;  // new rows start null
    const FieldSpec& f = s.specs()[static_cast<size_t>(col)];
    auto bad = [&]() {
        Invalid(path, "valor inválido para o campo '" + f.name + "' no registro " +
                          std::to_string(record + 1));
    };
    switch (s.Kind(col)) {
        case StorageKind::Int32:
        case StorageKind::Int64:
            // bad() throws, so the setter below runs only for a value of the right JSON type.
            if (!v.is_number_integer()) bad();
            s.SetInt(col, row, v.get<int64_t>());
            return;
        case StorageKind::Boolean:
            if (!v.is_boolean()) bad();
            s.SetInt(col, row, v.get<bool>());
            return;
        case StorageKind::Decimal: {
            Decimal d;
            if (!v.is_string() || !Decimal::TryParse(v.get<std::string>(), d)) bad();
            try {
                // Any platform Exception from rescaling to the column's scale or from storing the
                // value becomes the same invalid-value error.
                s.SetUnscaled(col, row, d.Rescale(s.Scale(col)).Unscaled());
            } catch (const Exception&) { bad(); }
            return;
        }
        case StorageKind::Float:
            if (IsDateType(f.type)) {
                TDateTime t;
                if (!v.is_string() || !ParseDateText(v.get<std::string>(), t)) bad();
                s.SetFloat(col, row, t);
            } else {
                if (!v.is_number()) bad();
                s.SetFloat(col, row, v.get<double>());
            }
            return;
        case StorageKind::Text: {
            if (!v.is_string()) bad();
            if (IsBinaryType(f.type)) {
                std::string bytes;
                if (!FromBase64(v.get<std::string>(), bytes)) bad();
                s.SetText(col, row, bytes);
            } else {
                s.SetText(col, row, v.get<std::string>());
            }
            return;
        }
    }
}

// Searches the type ordinals one by one for the written name. LoadFromFile rejects the ftUnknown
// result.
TFieldType FieldTypeNamed(const std::string& name) {
    for (int i = 0; i < kFieldTypeCount; ++i)
        if (FieldTypeName(static_cast<TFieldType>(i)) == name) return static_cast<TFieldType>(i);
    return ftUnknown;
}

}  // namespace

// Fields of these types keep raw bytes in Text storage, so the file holds them as Base64.
bool IsBinaryType(TFieldType type) {
    switch (type) {
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftOraBlob:
        case ftStream: return true;
        default: return false;
    }
}

// CheckBrowseMode comes first, so a pending edit is posted or cancelled before anything is
// written. Records follow the store's order, not this cursor's view, so the filter and index have
// no effect on which rows are saved.
void TClientDataSet::SaveToFile(const std::string& path) {
    CheckActive();
    CheckBrowseMode();
    const RecordStore& s = *store_;
    json doc;
    doc["formato"] = kFormatoArquivoDataSet;
    doc["versao"] = kVersaoArquivoDataSet;
    json& campos = doc["campos"] = json::array();
    for (const FieldSpec& f : s.specs())
        campos.push_back({{"nome", f.name},
                          {"tipo", std::string(FieldTypeName(f.type))},
                          {"tamanho", f.size},
                          {"obrigatorio", f.required},
                          {"precisao", f.precision}});
    json& indices = doc["indices"] = json::array();
    for (const TIndexDef& d : index_defs_) {
        json opcoes = json::array();
        for (unsigned i = 0; i < std::size(kIndexOptionNames); ++i)
            if (d.Options & (1u << i)) opcoes.push_back(kIndexOptionNames[i]);
        indices.push_back({{"nome", d.Name},
                           {"campos", d.Fields},
                           {"opcoes", opcoes},
                           {"camposDescendentes", d.DescFields},
                           {"camposSemCaixa", d.CaseInsFields}});
    }
    json& registros = doc["registros"] = json::array();
    for (uint32_t row : s.order) {
        json r = json::array();
        for (int c = 0; c < s.FieldCount(); ++c) r.push_back(ValueToJson(s, c, row));
        registros.push_back(std::move(r));
    }
    // Text that is not valid UTF-8 (it should not be) is written with replacement characters
    // rather than failing the whole file.
    std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace);
    std::ofstream f(SystemPath(path), std::ios::binary | std::ios::trunc);
    if (!f) throw EInOutError("Não foi possível criar o arquivo \"" + path + "\"");
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!f) throw EInOutError("Erro ao gravar o arquivo \"" + path + "\"");
}

// Needs no active dataset. Nothing in the dataset changes until every part of the file has been
// read and checked.
void TClientDataSet::LoadFromFile(const std::string& path) {
    std::ifstream f(SystemPath(path), std::ios::binary);
    if (!f) throw EInOutError("Não foi possível abrir o arquivo \"" + path + "\"");
    std::stringstream ss;
    ss << f.rdbuf();
    // Parsing without exceptions marks bad JSON as discarded instead of throwing.
    json doc = json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Invalid(path, "não é um documento JSON");
    if (doc.value("formato", "") != kFormatoArquivoDataSet)
        Invalid(path, "formato diferente de \"" + std::string(kFormatoArquivoDataSet) + "\"");
    // Older versions are accepted. A missing, non-integer or newer version is rejected.
    if (!doc.contains("versao") || !doc["versao"].is_number_integer() ||
        doc["versao"].get<int>() > kVersaoArquivoDataSet)
        Invalid(path, "versão não suportada");

    std::vector<FieldSpec> specs;
    // A missing "campos" falls back to an empty array and is reported the same way as an empty
    // list.
    const json& campos = doc.value("campos", json::array());
    if (!campos.is_array() || campos.empty()) Invalid(path, "nenhum campo definido");
    // at() on a missing key, or get() on the wrong JSON type, throws json::exception.
    // EDatabaseError raised by Invalid inside the loop is not caught here and passes through
    // unchanged.
    try {
        for (const json& c : campos) {
            FieldSpec spec;
            spec.name = c.at("nome").get<std::string>();
            spec.type = FieldTypeNamed(c.at("tipo").get<std::string>());
            if (spec.type == ftUnknown || spec.name.empty())
                Invalid(path, "campo '" + spec.name + "' com tipo inválido");
            spec.size = c.value("tamanho", 0);
            spec.required = c.value("obrigatorio", false);
            spec.precision = c.value("precisao", 0);
            specs.push_back(std::move(spec));
        }
    } catch (const json::exception&) { Invalid(path, "definição de campo incompleta"); }

    auto store = std::make_unique<RecordStore>(specs);
    // Missing records give an empty array, which is valid and loads zero records.
    const json& registros = doc.value("registros", json::array());
    if (!registros.is_array()) Invalid(path, "registros ausentes");
    store->Reserve(registros.size());
    for (size_t i = 0; i < registros.size(); ++i) {
        const json& r = registros[i];
        // Each record must have exactly one value per field, for example 3 values for 3 specs.
        // Shorter and longer arrays both fail.
        if (!r.is_array() || r.size() != specs.size())
            Invalid(path, "o registro " + std::to_string(i + 1) + " não tem " +
                              std::to_string(specs.size()) + " valores");
        uint32_t row = store->AddRow();
        for (size_t c = 0; c < specs.size(); ++c)
            JsonToValue(r[c], *store, static_cast<int>(c), row, path, i);
        // Rows join the order in file order, so the saved order becomes the natural order.
        store->order.push_back(row);
    }

    // The definitions are gathered into a local vector, so a bad index entry leaves the dataset's
    // definitions untouched.
    std::vector<std::unique_ptr<TIndexDef>> defs;
    try {
        for (const json& d : doc.value("indices", json::array())) {
            auto def = std::make_unique<TIndexDef>();
            def->Name = d.at("nome").get<std::string>();
            def->Fields = d.at("campos").get<std::string>();
            for (const json& o : d.value("opcoes", json::array()))
                for (unsigned i = 0; i < std::size(kIndexOptionNames); ++i)
                    if (o == kIndexOptionNames[i]) def->Options |= 1u << i;
            def->DescFields = d.value("camposDescendentes", "");
            def->CaseInsFields = d.value("camposSemCaixa", "");
            defs.push_back(std::move(def));
        }
    } catch (const json::exception&) { Invalid(path, "definição de índice incompleta"); }

    // The loaded definitions replace the dataset's; an index in use that the file does not
    // define is no longer in use.
    index_defs_.defs_ = std::move(defs);
    // Only IndexName is checked against the new definitions. LoadStore then replaces the structure
    // and records.
    if (!index_name_.empty() && index_defs_.IndexOf(index_name_) < 0) index_name_.clear();
    LoadStore(std::move(store));
}

}  // namespace qv

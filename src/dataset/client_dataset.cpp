#include "dataset/client_dataset.h"

#include <algorithm>

#include "dataset/filter_expr.h"
#include "dataset/index_sort.h"
#include "dataset/provider.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {
namespace {

std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= names.size()) {
        size_t semi = names.find(';', start);
        std::string part = Trim(names.substr(
            start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (!part.empty()) out.push_back(part);
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return out;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    // Compare the prefix with as many characters of text as it has.
    size_t i = 0, chars = 0;
    for (size_t j = 0; j < prefix.size(); ++chars) NextCodePoint(prefix, j);
    for (size_t n = 0; n < chars && i < text.size(); ++n) NextCodePoint(text, i);
    return CompareTextFolded(text.substr(0, i), prefix) == 0;
}

}  // namespace

TClientDataSet::TClientDataSet() : aggregates_(this) {}
TClientDataSet::~TClientDataSet() = default;

// ---------------------------------------------------------------- structure

TDataSetField& TClientDataSet::FieldByName(std::string_view name) const {
    TDataSetField* f = fields_.FindField(name);
    if (!f) {
        std::string who = Name.empty() ? "" : Name + ": ";
        throw EDatabaseError(who + "Campo '" + std::string(name) + "' não encontrado");
    }
    return *f;
}

void TClientDataSet::CheckActive() const {
    if (!active_)
        throw EDatabaseError("Não é possível executar esta operação em um dataset fechado");
}

void TClientDataSet::CreateDataSet() {
    if (active_) Close();
    if (field_defs_.Count() == 0)
        throw EDatabaseError("Não é possível criar o dataset: nenhum campo definido");
    std::vector<FieldSpec> specs;
    for (int i = 0; i < field_defs_.Count(); ++i) {
        const TFieldDef& d = field_defs_.Items(i);
        if (Trim(d.Name).empty())
            throw EDatabaseError("Nome de campo vazio na definição do dataset");
        specs.push_back(FieldSpec{d.Name, d.DataType, d.Size, d.Required, d.Precision});
    }
    LoadStore(std::make_unique<RecordStore>(std::move(specs)));
}

void TClientDataSet::LoadStore(std::unique_ptr<RecordStore> store) {
    if (active_) Close();
    field_defs_.Clear();
    for (const FieldSpec& s : store->specs()) {
        TFieldDef& d = field_defs_.Add(s.name, s.type, s.size, s.required);
        d.Precision = s.precision;
    }
    store_ = std::shared_ptr<RecordStore>(std::move(store));
    BuildFields();
    active_ = true;
    state_ = dsBrowse;
    try {
        ApplyFilter();
        ApplyIndex();
    } catch (...) {
        Close();
        throw;
    }
    First();
}

void TClientDataSet::Open() {
    if (active_) return;
    if (!provider_) throw EDatabaseError("Provedor de dados ou pacote de dados ausente");
    provider_->Load(*this);
}

void TClientDataSet::Close() {
    active_ = false;
    state_ = dsInactive;
    modified_ = false;
    fields_.Clear();
    store_.reset();
    buffer_.reset();
    view_.clear();
    filter_.reset();
    keys_.clear();
    pos_ = 0;
    cur_row_ = -1;
    bof_ = eof_ = true;
}

void TClientDataSet::BuildFields() {
    std::vector<std::unique_ptr<TDataSetField>> fields;
    for (int i = 0; i < store_->FieldCount(); ++i)
        fields.push_back(std::make_unique<TDataSetField>(this, i, store_->specs()[i]));
    fields_.Reset(std::move(fields));
    buffer_ = std::make_unique<RecordStore>(store_->specs());
    buffer_->AddRow();
}

// ---------------------------------------------------------------- view maintenance

bool TClientDataSet::Passes(uint32_t row) const {
    return !filter_ || filter_->Matches(*store_, row);
}

bool TClientDataSet::KeyLess(uint32_t a, uint32_t b) const {
    for (const SortKey& k : keys_) {
        int c = CompareOnKey(*store_, k, a, b);
        if (c != 0) return c < 0;
    }
    return false;
}

size_t TClientDataSet::SortedPosition(uint32_t row) const {
    auto it = std::upper_bound(view_.begin(), view_.end(), row,
                               [this](uint32_t a, uint32_t b) { return KeyLess(a, b); });
    return static_cast<size_t>(it - view_.begin());
}

void TClientDataSet::RebuildView() {
    view_.clear();
    if (ViewIsNatural()) return;
    const std::vector<uint32_t>& order = store_->order;
    if (filter_) {
        for (uint32_t r : order)
            if (filter_->Matches(*store_, r)) view_.push_back(r);
    } else {
        view_ = order;
    }
    SortRows(*store_, keys_, view_);
}

void TClientDataSet::RefreshCurrent() {
    const std::vector<uint32_t>& rows = Rows();
    if (rows.empty()) {
        pos_ = 0;
        cur_row_ = -1;
        bof_ = eof_ = true;
        return;
    }
    if (cur_row_ >= 0) {
        int64_t at = FindInView(cur_row_);
        if (at >= 0) pos_ = at;
    }
    if (pos_ >= static_cast<int64_t>(rows.size())) pos_ = static_cast<int64_t>(rows.size()) - 1;
    if (pos_ < 0) pos_ = 0;
    cur_row_ = rows[pos_];
    if (eof_ && bof_) eof_ = bof_ = false;
}

void TClientDataSet::Sync() {
    if (!active_ || seen_version_ == store_->version) return;
    RebuildView();
    RefreshCurrent();
    seen_version_ = store_->version;
}

const std::vector<uint32_t>& TClientDataSet::ViewRows() {
    CheckActive();
    Sync();
    return Rows();
}

void TClientDataSet::SetPos(int64_t pos) {
    const std::vector<uint32_t>& rows = Rows();
    pos_ = pos;
    cur_row_ = rows.empty() ? -1 : rows[pos];
}

void TClientDataSet::CheckBrowseMode() {
    if (state_ == dsEdit || state_ == dsInsert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

// ---------------------------------------------------------------- navigation

void TClientDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    Sync();
    bool empty = Rows().empty();
    SetPos(0);
    bof_ = true;
    eof_ = empty;
}

void TClientDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    Sync();
    int64_t n = static_cast<int64_t>(Rows().size());
    SetPos(n > 0 ? n - 1 : 0);
    eof_ = true;
    bof_ = n == 0;
}

void TClientDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    Sync();
    int64_t n = static_cast<int64_t>(Rows().size());
    if (pos_ + 1 < n) {
        SetPos(pos_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
        bof_ = n == 0;
    }
}

void TClientDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    Sync();
    int64_t n = static_cast<int64_t>(Rows().size());
    if (pos_ > 0 && n > 0) {
        SetPos(pos_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
        eof_ = n == 0;
    }
}

int TClientDataSet::MoveBy(int distance) {
    int moved = 0;
    for (; distance > 0 && !Eof(); --distance) {
        int64_t before = pos_;
        Next();
        if (pos_ != before) ++moved;
    }
    for (; distance < 0 && !Bof(); ++distance) {
        int64_t before = pos_;
        Prior();
        if (pos_ != before) --moved;
    }
    return moved;
}

bool TClientDataSet::Eof() {
    if (!active_) return true;
    Sync();
    return eof_;
}

bool TClientDataSet::Bof() {
    if (!active_) return true;
    Sync();
    return bof_;
}

int TClientDataSet::RecNo() {
    if (!active_ || state_ == dsInsert) return -1;
    Sync();
    return cur_row_ < 0 ? -1 : static_cast<int>(pos_ + 1);
}

void TClientDataSet::SetRecNo(int value) {
    CheckActive();
    CheckBrowseMode();
    Sync();
    if (value < 1 || value > static_cast<int64_t>(Rows().size())) return;
    SetPos(value - 1);
    bof_ = eof_ = false;
}

int TClientDataSet::RecordCount() {
    CheckActive();
    Sync();
    return static_cast<int>(Rows().size());
}

bool TClientDataSet::IsEmpty() {
    if (!active_) return true;
    Sync();
    return Rows().empty();
}

// ---------------------------------------------------------------- editing

void TClientDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    Sync();
    for (int i = 0; i < buffer_->FieldCount(); ++i) buffer_->SetNull(i, 0);
    state_ = dsInsert;
    appending_ = true;
    modified_ = false;
}

void TClientDataSet::Insert() {
    Append();
    appending_ = false;
}

void TClientDataSet::Edit() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    Sync();
    if (cur_row_ < 0) {
        Append();
        return;
    }
    buffer_->CopyRow(*store_, static_cast<uint32_t>(cur_row_), 0);
    state_ = dsEdit;
    modified_ = false;
}

RecordStore& TClientDataSet::WriteBuffer(const TDataSetField& field) {
    CheckActive();
    if (field.ReadOnly())
        throw EDatabaseError("O campo '" + field.FieldName() + "' não pode ser modificado");
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("O dataset não está em modo de edição ou inserção (campo '" +
                             field.FieldName() + "')");
    modified_ = true;
    return *buffer_;
}

TClientDataSet::Location TClientDataSet::ReadLocation() {
    if (!active_) return {};
    if (state_ == dsEdit || state_ == dsInsert) return {buffer_.get(), 0};
    Sync();
    if (cur_row_ < 0) return {};
    return {store_.get(), static_cast<uint32_t>(cur_row_)};
}

void TClientDataSet::Post() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("O dataset não está em modo de edição ou inserção");
    for (int i = 0; i < buffer_->FieldCount(); ++i)
        if (fields_[i].Required() && buffer_->IsNull(i, 0))
            throw EDatabaseError("O campo '" + fields_[i].FieldName() + "' deve ter um valor");
    Sync();
    for (const TIndexDef& d : index_defs_)
        if (d.Options & (ixUnique | ixPrimary)) CheckUnique(d, state_ == dsEdit ? cur_row_ : -1);
    RecordStore& s = *store_;
    if (state_ == dsEdit && cur_row_ >= 0) {
        uint32_t row = static_cast<uint32_t>(cur_row_);
        s.CopyRow(*buffer_, 0, row);
        ++s.version;
        if (!ViewIsNatural()) {
            if (pos_ < static_cast<int64_t>(view_.size()) && view_[pos_] == row)
                view_.erase(view_.begin() + pos_);
            if (Passes(row)) {
                size_t at = keys_.empty() ? static_cast<size_t>(pos_) : SortedPosition(row);
                view_.insert(view_.begin() + at, row);
                pos_ = static_cast<int64_t>(at);
            } else {
                // The record left the view: the cursor stands on the record that followed.
                cur_row_ = -1;
            }
        }
    } else {
        uint32_t row = s.AddRow();
        s.CopyRow(*buffer_, 0, row);
        int64_t natural_at;
        if (appending_ || cur_row_ < 0) {
            natural_at = static_cast<int64_t>(s.order.size());
            s.order.push_back(row);
        } else {
            auto it = std::find(s.order.begin(), s.order.end(), static_cast<uint32_t>(cur_row_));
            natural_at = it - s.order.begin();
            s.order.insert(it, row);
        }
        ++s.version;
        if (ViewIsNatural()) {
            pos_ = natural_at;
        } else if (Passes(row)) {
            size_t at = !keys_.empty()                 ? SortedPosition(row)
                        : (appending_ || cur_row_ < 0) ? view_.size()
                                                       : static_cast<size_t>(pos_);
            view_.insert(view_.begin() + at, row);
            pos_ = static_cast<int64_t>(at);
        }
        if (ViewIsNatural() || Passes(row))
            cur_row_ = row;
        else
            cur_row_ = -1;
    }
    seen_version_ = s.version;
    state_ = dsBrowse;
    modified_ = false;
    bof_ = eof_ = false;
    RefreshCurrent();
}

void TClientDataSet::Cancel() {
    if (state_ == dsEdit || state_ == dsInsert) state_ = dsBrowse;
    modified_ = false;
}

void TClientDataSet::Delete() {
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    Sync();
    if (cur_row_ < 0)
        throw EDatabaseError("Não é possível executar esta operação em um dataset vazio");
    RecordStore& s = *store_;
    uint32_t row = static_cast<uint32_t>(cur_row_);
    auto it = std::find(s.order.begin(), s.order.end(), row);
    if (it != s.order.end()) s.order.erase(it);
    ++s.version;
    if (!ViewIsNatural() && pos_ < static_cast<int64_t>(view_.size()) && view_[pos_] == row)
        view_.erase(view_.begin() + pos_);
    seen_version_ = s.version;
    cur_row_ = -1;
    bof_ = eof_ = false;
    RefreshCurrent();
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    store_->Clear();
    view_.clear();
    seen_version_ = store_->version;
    RefreshCurrent();
}

// ---------------------------------------------------------------- filter

void TClientDataSet::ApplyFilter() {
    filter_.reset();
    if (!active_ || !filtered_) return;
    std::string text = Trim(filter_text_);
    if (text.empty()) return;
    FilterMatching o;
    o.case_insensitive = (filter_options_ & foCaseInsensitive) != 0;
    o.partial_compare = (filter_options_ & foNoPartialCompare) == 0;
    filter_ = CompileFilter(filter_text_, *store_, o);
}

void TClientDataSet::SetFilter(const std::string& text) {
    if (text == filter_text_ && (!active_ || !filtered_ || filter_)) return;
    if (!active_ || !filtered_) {
        filter_text_ = text;
        return;
    }
    CheckBrowseMode();
    std::string old = filter_text_;
    filter_text_ = text;
    try {
        ApplyFilter();
    } catch (...) {
        filter_text_ = old;
        ApplyFilter();
        throw;
    }
    seen_version_ = 0;
    First();
}

void TClientDataSet::SetFiltered(bool v) {
    if (v == filtered_) return;
    filtered_ = v;
    if (!active_) return;
    CheckBrowseMode();
    try {
        ApplyFilter();
    } catch (...) {
        filtered_ = !v;
        ApplyFilter();
        throw;
    }
    seen_version_ = 0;
    First();
}

void TClientDataSet::SetFilterOptions(TFilterOptions v) {
    if (v == filter_options_) return;
    TFilterOptions old = filter_options_;
    filter_options_ = v;
    if (!active_ || !filtered_) return;
    CheckBrowseMode();
    try {
        ApplyFilter();
    } catch (...) {
        filter_options_ = old;
        ApplyFilter();
        throw;
    }
    seen_version_ = 0;
    First();
}

// ---------------------------------------------------------------- indexes

TIndexDefs& TIndexDefs::operator=(const TIndexDefs& other) {
    if (this == &other) return *this;
    defs_.clear();
    for (const auto& d : other.defs_) defs_.push_back(std::make_unique<TIndexDef>(*d));
    return *this;
}

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields,
                           TIndexOptions options) {
    return dataset_->AddIndex(name, fields, options);
}

void TIndexDefs::Clear() {
    if (!dataset_->IndexName().empty()) dataset_->SetIndexName("");
    defs_.clear();
}

TIndexDef& TIndexDefs::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EDatabaseError("Índice de definição fora do intervalo: " + std::to_string(i));
    return *defs_[static_cast<size_t>(i)];
}

int TIndexDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (SameText(defs_[i]->Name, name)) return static_cast<int>(i);
    return -1;
}

TIndexDef& TIndexDefs::Find(std::string_view name) const {
    int i = IndexOf(name);
    if (i < 0) throw EDatabaseError("Índice '" + std::string(name) + "' não encontrado");
    return *defs_[static_cast<size_t>(i)];
}

std::vector<SortKey> TClientDataSet::KeysOf(const TIndexDef& def) const {
    std::vector<std::string> desc = SplitNames(def.DescFields), ci = SplitNames(def.CaseInsFields);
    auto listed = [](const std::vector<std::string>& names, const std::string& n) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& x) { return SameText(x, n); });
    };
    std::vector<SortKey> keys;
    for (const std::string& n : SplitNames(def.Fields))
        keys.push_back({FieldByName(n).Index(),
                        (def.Options & ixDescending) != 0 || listed(desc, n),
                        (def.Options & ixCaseInsensitive) != 0 || listed(ci, n)});
    return keys;
}

// A unique index admits no two records with equal keys; the buffer holds the record being
// posted, `except_row` the stored record it replaces (-1 for a new one).
void TClientDataSet::CheckUnique(const TIndexDef& def, int64_t except_row) const {
    std::vector<SortKey> keys = KeysOf(def);
    const RecordStore& s = *store_;
    for (uint32_t row : s.order) {
        if (static_cast<int64_t>(row) == except_row) continue;
        bool same = true;
        for (const SortKey& k : keys) {
            bool an = buffer_->IsNull(k.col, 0), bn = s.IsNull(k.col, row);
            if (an || bn) {
                same = an && bn;
            } else {
                Variant a = StoredValue(*buffer_, k.col, 0), b = StoredValue(s, k.col, row);
                same = a.kind() == Variant::Kind::String && k.case_insensitive
                           ? CompareTextFolded(a.RawText(), b.RawText()) == 0
                           : CompareVariants(a, b) == 0;
            }
            if (!same) break;
        }
        if (same) throw EDatabaseError("Violação de chave no índice '" + def.Name + "'");
    }
}

std::vector<int> TClientDataSet::ResolveFields(const std::string& names) const {
    std::vector<int> cols;
    for (const std::string& n : SplitNames(names)) cols.push_back(FieldByName(n).Index());
    return cols;
}

void TClientDataSet::ApplyIndex() {
    keys_.clear();
    if (!active_) return;
    if (!index_name_.empty()) {
        keys_ = KeysOf(index_defs_.Find(index_name_));
    } else {
        for (int col : ResolveFields(index_field_names_)) keys_.push_back({col, false, false});
    }
}

void TClientDataSet::SetIndexFieldNames(const std::string& names) {
    std::string old_names = index_field_names_, old_name = index_name_;
    index_field_names_ = names;
    index_name_.clear();
    ReapplyIndex(old_names, old_name);
}

// A new index that cannot be built leaves the previous one in force.
void TClientDataSet::ReapplyIndex(const std::string& old_names, const std::string& old_name) {
    if (!active_) return;
    CheckBrowseMode();
    try {
        ApplyIndex();
    } catch (...) {
        index_field_names_ = old_names;
        index_name_ = old_name;
        ApplyIndex();
        throw;
    }
    seen_version_ = 0;
    Sync();
}

void TClientDataSet::SetIndexName(const std::string& name) {
    std::string old_names = index_field_names_, old_name = index_name_;
    index_name_ = name;
    if (!name.empty()) index_field_names_.clear();
    ReapplyIndex(old_names, old_name);
}

TIndexDef& TClientDataSet::AddIndex(const std::string& name, const std::string& fields,
                                    TIndexOptions options, const std::string& desc_fields,
                                    const std::string& case_ins_fields) {
    if (Trim(name).empty()) throw EDatabaseError("Nome de índice vazio");
    if (index_defs_.IndexOf(name) >= 0)
        throw EDatabaseError("Já existe um índice com o nome '" + name + "'");
    if (SplitNames(fields).empty()) throw EDatabaseError("Índice '" + name + "' sem campos");
    TIndexDef def{name, fields, options, desc_fields, case_ins_fields};
    if (active_) {
        ResolveFields(fields);
        ResolveFields(desc_fields);
        ResolveFields(case_ins_fields);
        if (options & (ixUnique | ixPrimary)) {
            std::vector<uint32_t> rows = store_->order;
            std::vector<SortKey> keys = KeysOf(def);
            SortRows(*store_, keys, rows);
            for (size_t i = 1; i < rows.size(); ++i) {
                bool same = true;
                for (const SortKey& k : keys)
                    if (CompareOnKey(*store_, k, rows[i - 1], rows[i]) != 0) same = false;
                if (same) throw EDatabaseError("Violação de chave no índice '" + name + "'");
            }
        }
    }
    index_defs_.defs_.push_back(std::make_unique<TIndexDef>(std::move(def)));
    return *index_defs_.defs_.back();
}

void TClientDataSet::DeleteIndex(const std::string& name) {
    int at = index_defs_.IndexOf(name);
    if (at < 0) throw EDatabaseError("Índice '" + name + "' não encontrado");
    bool in_use = SameText(index_name_, name);
    index_defs_.defs_.erase(index_defs_.defs_.begin() + at);
    if (in_use) SetIndexName("");
}

// ---------------------------------------------------------------- clones

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keep_settings) {
    if (!source || !source->active_)
        throw EDatabaseError("Não é possível clonar um dataset fechado");
    if (source == this) return;
    std::shared_ptr<RecordStore> shared = source->store_;
    std::string filter = source->filter_text_, names = source->index_field_names_,
                name = source->index_name_;
    bool filtered = source->filtered_;
    if (active_) Close();
    // the source's definitions (a clone that is its own source's source keeps them too)
    TIndexDefs defs(this);
    defs = source->index_defs_;
    field_defs_.Clear();
    for (const FieldSpec& s : shared->specs()) field_defs_.Add(s.name, s.type, s.size, s.required);
    store_ = std::move(shared);
    index_defs_ = source->index_defs_;
    filter_options_ = reset ? 0 : source->filter_options_;
    if (reset) {
        filter_text_.clear();
        filtered_ = false;
        filter_options_ = 0;
        index_field_names_.clear();
        index_name_.clear();
    } else if (!keep_settings) {
        filter_text_ = filter;
        filtered_ = filtered;
        filter_options_ = source->filter_options_;
        index_field_names_ = names;
        index_name_ = name;
    }
    BuildFields();
    active_ = true;
    state_ = dsBrowse;
    ApplyFilter();
    ApplyIndex();
    seen_version_ = 0;
    First();
}

// ---------------------------------------------------------------- search

bool TClientDataSet::FieldMatches(int col, uint32_t row, const Variant& value,
                                  TLocateOptions options) const {
    const RecordStore& s = *store_;
    if (value.IsNull()) return s.IsNull(col, row);
    if (s.IsNull(col, row)) return false;
    if (s.Kind(col) == StorageKind::Text) {
        std::string_view t = s.GetText(col, row);
        std::string key = value.AsString();
        bool partial = (options & loPartialKey) != 0, ci = (options & loCaseInsensitive) != 0;
        if (ci) return partial ? StartsWithFolded(t, key) : CompareTextFolded(t, key) == 0;
        return partial ? t.substr(0, key.size()) == key : t == key;
    }
    return CompareVariants(StoredValue(s, col, row), value) == 0;
}

bool TClientDataSet::FindRecord(const std::vector<int>& cols, const std::vector<Variant>& values,
                                TLocateOptions options, size_t& found) {
    if (cols.size() != values.size())
        throw EDatabaseError("Número de valores de busca diferente do número de campos");
    const std::vector<uint32_t>& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k)
            all = FieldMatches(cols[k], rows[i], values[k], options);
        if (all) {
            found = i;
            return true;
        }
    }
    return false;
}

bool TClientDataSet::Locate(const std::string& key_fields, const std::vector<Variant>& key_values,
                            TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    Sync();
    std::vector<int> cols = ResolveFields(key_fields);
    size_t at;
    if (!FindRecord(cols, key_values, options, at)) return false;
    SetPos(static_cast<int64_t>(at));
    bof_ = eof_ = false;
    return true;
}

bool TClientDataSet::Locate(const std::string& key_fields, const Variant& key_value,
                            TLocateOptions options) {
    return Locate(key_fields, std::vector<Variant>{key_value}, options);
}

bool TClientDataSet::LookupFields(const std::string& key_fields,
                                  const std::vector<Variant>& key_values,
                                  const std::string& result_fields, std::vector<Variant>& values) {
    CheckActive();
    Sync();
    values.clear();
    std::vector<int> cols = ResolveFields(key_fields);
    std::vector<int> result_cols = ResolveFields(result_fields);
    if (result_cols.empty()) FieldByName(result_fields);  // names no field: raises
    size_t at;
    if (!FindRecord(cols, key_values, 0, at)) return false;
    for (int c : result_cols) values.push_back(StoredValue(*store_, c, Rows()[at]));
    return true;
}

Variant TClientDataSet::Lookup(const std::string& key_fields,
                               const std::vector<Variant>& key_values,
                               const std::string& result_field) {
    FieldByName(result_field);  // one field, by its whole name
    std::vector<Variant> values;
    if (!LookupFields(key_fields, key_values, result_field, values)) return {};
    return values[0];
}

Variant TClientDataSet::Lookup(const std::string& key_fields, const Variant& key_value,
                               const std::string& result_field) {
    return Lookup(key_fields, std::vector<Variant>{key_value}, result_field);
}

TBookmark TClientDataSet::GetBookmark() {
    if (!active_) return -1;
    Sync();
    return cur_row_;
}

int64_t TClientDataSet::FindInView(int64_t row) const {
    if (row < 0) return -1;
    const std::vector<uint32_t>& rows = Rows();
    const int64_t n = static_cast<int64_t>(rows.size());
    // Walks over records usually go to a neighbour of the current one.
    for (int64_t p = pos_ - 1; p <= pos_ + 1; ++p)
        if (p >= 0 && p < n && rows[p] == row) return p;
    auto it = std::find(rows.begin(), rows.end(), static_cast<uint32_t>(row));
    return it == rows.end() ? -1 : it - rows.begin();
}

bool TClientDataSet::BookmarkValid(TBookmark bookmark) {
    if (!active_) return false;
    Sync();
    return FindInView(bookmark) >= 0;
}

int TClientDataSet::CompareBookmarks(TBookmark a, TBookmark b) {
    if (a == b) return 0;
    if (a < 0 || b < 0) return a < 0 ? -1 : 1;
    CheckActive();
    Sync();
    int64_t pa = FindInView(a), pb = FindInView(b);
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

void TClientDataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    CheckBrowseMode();
    Sync();
    int64_t at = FindInView(bookmark);
    if (at < 0) throw EDatabaseError("Registro não encontrado");
    SetPos(at);
    bof_ = eof_ = false;
}

Variant TClientDataSet::EvaluateAggregate(const std::string& expression) {
    CheckActive();
    Sync();
    return ComputeAggregate(expression, *store_, Rows());
}

}  // namespace qv

#include "dataset/record_store.h"

#include "platform/exception.h"
#include "platform/text.h"

namespace qv {

StorageKind StorageOf(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftShortint:
        case ftByte: return StorageKind::Int32;
        case ftLargeint:
        case ftLongWord: return StorageKind::Int64;
        case ftFloat:
        case ftCurrency:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
        case ftOraTimeStamp:
        case ftExtended:
        case ftSingle: return StorageKind::Float;
        case ftBCD:
        case ftFMTBcd: return StorageKind::Decimal;
        case ftBoolean: return StorageKind::Boolean;
        default: return StorageKind::Text;
    }
}

bool IsTextType(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftWideString ||
           type == ftFixedWideChar || type == ftGuid;
}

RecordStore::RecordStore(std::vector<FieldSpec> specs) : specs_(std::move(specs)) {
    cols_.resize(specs_.size());
    for (size_t i = 0; i < specs_.size(); ++i) {
        cols_[i].kind = StorageOf(specs_[i].type);
        if (cols_[i].kind == StorageKind::Decimal) {
            int s = specs_[i].size;
            cols_[i].scale = s < 0 ? 0 : (s > 18 ? 18 : s);
        }
    }
}

int RecordStore::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < specs_.size(); ++i)
        if (SameText(specs_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void RecordStore::Reserve(size_t rows) {
    order.reserve(rows);
    for (Column& c : cols_) {
        c.nulls.reserve(rows / 64 + 1);
        switch (c.kind) {
            case StorageKind::Int32: c.i32.reserve(rows); break;
            case StorageKind::Int64:
            case StorageKind::Decimal: c.i64.reserve(rows); break;
            case StorageKind::Float: c.f64.reserve(rows); break;
            case StorageKind::Boolean: c.b8.reserve(rows); break;
            case StorageKind::Text:
                c.off.reserve(rows);
                c.len.reserve(rows);
                break;
        }
    }
}

uint32_t RecordStore::AddRow() {
    if (rows_ == UINT32_MAX) throw EDatabaseError("Limite de registros do dataset atingido");
    uint32_t row = rows_++;
    for (Column& c : cols_) {
        if ((row & 63) == 0)
            c.nulls.push_back(~uint64_t{0});
        else
            c.nulls[row >> 6] |= uint64_t{1} << (row & 63);
        switch (c.kind) {
            case StorageKind::Int32: c.i32.push_back(0); break;
            case StorageKind::Int64:
            case StorageKind::Decimal: c.i64.push_back(0); break;
            case StorageKind::Float: c.f64.push_back(0); break;
            case StorageKind::Boolean: c.b8.push_back(0); break;
            case StorageKind::Text:
                c.off.push_back(0);
                c.len.push_back(0);
                break;
        }
    }
    return row;
}

void RecordStore::Clear() {
    for (Column& c : cols_) {
        c.nulls.clear();
        c.i32.clear();
        c.i64.clear();
        c.f64.clear();
        c.b8.clear();
        c.off.clear();
        c.len.clear();
        c.arena.clear();
    }
    rows_ = 0;
    order.clear();
    ++version;
}

void RecordStore::SetNull(int col, uint32_t row) {
    Column& c = cols_[col];
    c.nulls[row >> 6] |= uint64_t{1} << (row & 63);
    if (c.kind == StorageKind::Text) c.len[row] = 0;
}

int64_t RecordStore::GetInt(int col, uint32_t row) const {
    const Column& c = cols_[col];
    assert(c.kind != StorageKind::Float && c.kind != StorageKind::Text && row < rows_);
    switch (c.kind) {
        case StorageKind::Int32: return c.i32[row];
        case StorageKind::Boolean: return c.b8[row];
        default: return c.i64[row];
    }
}

void RecordStore::SetInt(int col, uint32_t row, int64_t v) {
    Column& c = cols_[col];
    assert(c.kind != StorageKind::Float && c.kind != StorageKind::Text && row < rows_);
    switch (c.kind) {
        case StorageKind::Int32: c.i32[row] = static_cast<int32_t>(v); break;
        case StorageKind::Boolean: c.b8[row] = v != 0; break;
        default: c.i64[row] = v; break;
    }
    SetNotNull(c, row);
}

void RecordStore::SetFloat(int col, uint32_t row, double v) {
    assert(Kind(col) == StorageKind::Float && row < rows_);
    cols_[col].f64[row] = v;
    SetNotNull(cols_[col], row);
}

void RecordStore::SetUnscaled(int col, uint32_t row, int64_t v) {
    assert((Kind(col) == StorageKind::Decimal || Kind(col) == StorageKind::Int64) && row < rows_);
    cols_[col].i64[row] = v;
    SetNotNull(cols_[col], row);
}

void RecordStore::SetText(int col, uint32_t row, std::string_view v) {
    Column& c = cols_[col];
    assert(c.kind == StorageKind::Text && row < rows_);
    // An overwritten value that fits stays in place; otherwise the new text goes to the end
    // of the arena (the old bytes are reclaimed when the dataset is emptied).
    if (!IsNull(col, row) && v.size() <= c.len[row]) {
        v.copy(c.arena.data() + c.off[row], v.size());
    } else {
        if (c.arena.size() + v.size() > UINT32_MAX)
            throw EDatabaseError("Limite de memória de texto do dataset atingido");
        c.off[row] = static_cast<uint32_t>(c.arena.size());
        c.arena.append(v);
    }
    c.len[row] = static_cast<uint32_t>(v.size());
    SetNotNull(c, row);
}

void RecordStore::CopyValue(const RecordStore& src, int sc, uint32_t sr, int dc, uint32_t dr) {
    if (src.IsNull(sc, sr)) {
        SetNull(dc, dr);
        return;
    }
    switch (cols_[dc].kind) {
        case StorageKind::Int32:
        case StorageKind::Int64:
        case StorageKind::Boolean: SetInt(dc, dr, src.GetInt(sc, sr)); break;
        case StorageKind::Float: SetFloat(dc, dr, src.GetFloat(sc, sr)); break;
        case StorageKind::Decimal: SetUnscaled(dc, dr, src.GetUnscaled(sc, sr)); break;
        case StorageKind::Text: SetText(dc, dr, src.GetText(sc, sr)); break;
    }
}

void RecordStore::CopyRow(const RecordStore& src, uint32_t src_row, uint32_t dst_row) {
    for (int i = 0; i < FieldCount(); ++i) CopyValue(src, i, src_row, i, dst_row);
}

size_t RecordStore::MemoryBytes() const {
    size_t n = order.capacity() * sizeof(uint32_t);
    for (const Column& c : cols_)
        n += c.nulls.capacity() * 8 + c.i32.capacity() * 4 + c.i64.capacity() * 8 +
             c.f64.capacity() * 8 + c.b8.capacity() + c.off.capacity() * 4 + c.len.capacity() * 4 +
             c.arena.capacity();
    return n;
}

}  // namespace qv

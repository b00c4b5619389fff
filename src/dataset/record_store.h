#pragma once
// The records of a dataset, stored by column: one vector per field with a null bitmap, text
// in a byte arena. Clone cursors share one store, so an edit through any cursor is an edit
// of the same data; `version` tells every cursor that its ordered/filtered view is stale.
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/field_type.h"

namespace qv {

enum class StorageKind : uint8_t { Int32, Int64, Float, Decimal, Boolean, Text };

StorageKind StorageOf(TFieldType type);
bool IsTextType(TFieldType type);

// The definition of one stored field.
struct FieldSpec {
    std::string name;
    TFieldType type = ftString;
    int size = 0;  // characters for text, decimals (scale) for BCD types
    bool required = false;
    int precision = 0;
};

class RecordStore {
public:
    explicit RecordStore(std::vector<FieldSpec> specs);

    const std::vector<FieldSpec>& specs() const { return specs_; }
    int FieldCount() const { return static_cast<int>(specs_.size()); }
    int IndexOf(std::string_view name) const;  // case-insensitive; -1 when absent
    StorageKind Kind(int col) const { return cols_[col].kind; }
    int Scale(int col) const { return cols_[col].scale; }

    // Rows are identified by a number that never changes while the row exists.
    uint32_t AddRow();  // all fields null
    uint32_t RowSlots() const { return rows_; }
    void Reserve(size_t rows);
    void Clear();  // every row gone, structure kept

    bool IsNull(int col, uint32_t row) const {
        assert(col >= 0 && col < FieldCount() && row < rows_);
        return (cols_[col].nulls[row >> 6] >> (row & 63)) & 1;
    }
    void SetNull(int col, uint32_t row);

    // A column keeps its values only in the vector of its kind (Kind(col)): the getters and
    // setters below serve the kinds they name and check it in debug builds, since the vectors
    // of the other kinds are empty and indexing them reads past their end.
    int64_t GetInt(int col, uint32_t row) const;  // Int32, Int64, Boolean
    double GetFloat(int col, uint32_t row) const {
        assert(Kind(col) == StorageKind::Float && row < rows_);
        return cols_[col].f64[row];
    }
    int64_t GetUnscaled(int col, uint32_t row) const {  // Decimal (and Int64)
        assert((Kind(col) == StorageKind::Decimal || Kind(col) == StorageKind::Int64) &&
               row < rows_);
        return cols_[col].i64[row];
    }
    // The view points into the column's arena: it is valid only until the next SetText on
    // that column, which may grow (and so move) the arena.
    std::string_view GetText(int col, uint32_t row) const {
        assert(Kind(col) == StorageKind::Text && row < rows_);
        const Column& c = cols_[col];
        return std::string_view(c.arena.data() + c.off[row], c.len[row]);
    }

    void SetInt(int col, uint32_t row, int64_t v);  // Int32, Int64, Boolean
    void SetFloat(int col, uint32_t row, double v);
    void SetUnscaled(int col, uint32_t row, int64_t v);  // Decimal (and Int64)
    void SetText(int col, uint32_t row, std::string_view v);

    // Copies every field of src_row of a store with the same structure.
    void CopyRow(const RecordStore& src, uint32_t src_row, uint32_t dst_row);
    // Copies one value between stores whose fields at these positions have the same kind.
    void CopyValue(const RecordStore& src, int src_col, uint32_t src_row, int dst_col,
                   uint32_t dst_row);

    // Live rows in their natural (insertion) order.
    std::vector<uint32_t> order;
    // Bumped on every change of data or order.
    uint64_t version = 1;

    size_t MemoryBytes() const;

private:
    struct Column {
        StorageKind kind;
        int scale = 0;
        std::vector<uint64_t> nulls;  // bit set = null
        std::vector<int32_t> i32;
        std::vector<int64_t> i64;  // Int64 and Decimal (unscaled)
        std::vector<double> f64;
        std::vector<uint8_t> b8;
        std::vector<uint32_t> off, len;  // Text: slice of arena
        std::string arena;
    };
    void SetNotNull(Column& c, uint32_t row) { c.nulls[row >> 6] &= ~(uint64_t{1} << (row & 63)); }

    std::vector<FieldSpec> specs_;
    std::vector<Column> cols_;
    uint32_t rows_ = 0;
};

}  // namespace qv

#pragma once
// The in-memory client dataset: typed fields, records with a cursor, editing states, clone
// cursors that share records, filters, indexes, maintained aggregates, Locate/Lookup and a
// provider load from a query. Method and property names are the platform's, so a script
// binding maps them one to one (properties as Name()/SetName()).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/aggregate.h"
#include "dataset/field.h"
#include "dataset/index_sort.h"
#include "dataset/record_store.h"
#include "dataset/variant.h"

namespace qv {

class FilterPredicate;
class TClientDataSet;
class TDataSetProvider;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// Set types as bit masks: bit n is the option of ordinal n, as the platform orders them.
enum TIndexOption : unsigned {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixExpression = 16,
    ixNonMaintained = 32,
};
using TIndexOptions = unsigned;

enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

struct TIndexDef {
    std::string Name;
    std::string Fields;  // separated by ";"
    TIndexOptions Options = 0;
    std::string DescFields;     // fields sorted descending when ixDescending is not set
    std::string CaseInsFields;  // text fields compared without regard to case
};

// The dataset's index definitions. Entries keep their address while they exist, so a script
// may hold one.
class TIndexDefs {
public:
    explicit TIndexDefs(TClientDataSet* dataset) : dataset_(dataset) {}
    TIndexDefs(const TIndexDefs&) = delete;
    TIndexDefs& operator=(const TIndexDefs& other);  // copies the definitions only

    // The dataset's AddIndex.
    TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options = 0);
    // Every definition goes, the index in use too.
    void Clear();
    int Count() const { return static_cast<int>(defs_.size()); }
    TIndexDef& Items(int i) const;                 // EDatabaseError out of range
    int IndexOf(std::string_view name) const;      // case-insensitive; -1 when absent
    TIndexDef& Find(std::string_view name) const;  // EDatabaseError when absent

    class Iterator {
    public:
        using Base = std::vector<std::unique_ptr<TIndexDef>>::const_iterator;
        explicit Iterator(Base it) : it_(it) {}
        TIndexDef& operator*() const { return **it_; }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return it_ != o.it_; }

    private:
        Base it_;
    };
    bool empty() const { return defs_.empty(); }
    Iterator begin() const { return Iterator(defs_.begin()); }
    Iterator end() const { return Iterator(defs_.end()); }

private:
    friend class TClientDataSet;
    TClientDataSet* dataset_;
    std::vector<std::unique_ptr<TIndexDef>> defs_;
};

using TBookmark = int64_t;  // -1: no record

// The dataset's parameter list; kept for the provider protocol, the service only clears it.
class TParamsList {
public:
    void Clear() { names_.clear(); }
    int Count() const { return static_cast<int>(names_.size()); }

private:
    std::vector<std::string> names_;
};

class TClientDataSet {
public:
    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    std::string Name;

    // ---- structure and state ----
    TFieldDefs& FieldDefs() { return field_defs_; }
    TDataSetFields& Fields() { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    TDataSetField* FindField(std::string_view name) const { return fields_.FindField(name); }
    TDataSetField& FieldByName(std::string_view name) const;  // EDatabaseError when absent
    void CreateDataSet();
    void Open();  // loads from the provider
    void Close();
    bool Active() const { return active_; }
    void SetActive(bool v) { v ? Open() : Close(); }
    TDataSetState State() const { return state_; }

    // ---- navigation ----
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof();
    bool Bof();
    int RecNo();  // 1-based; -1 while inserting a new record or when empty
    void SetRecNo(int value);
    int RecordCount();
    bool IsEmpty();

    // ---- editing ----
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void EmptyDataSet();
    bool Modified() const { return modified_; }
    bool LogChanges() const { return log_changes_; }
    void SetLogChanges(bool v) { log_changes_ = v; }
    void DisableControls() { ++disable_count_; }
    void EnableControls() {
        if (disable_count_ > 0) --disable_count_;
    }
    bool ControlsDisabled() const { return disable_count_ > 0; }

    // ---- filter ----
    const std::string& Filter() const { return filter_text_; }
    void SetFilter(const std::string& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool v);
    TFilterOptions FilterOptions() const { return filter_options_; }
    void SetFilterOptions(TFilterOptions v);

    // ---- indexes ----
    const std::string& IndexFieldNames() const { return index_field_names_; }
    void SetIndexFieldNames(const std::string& names);
    const std::string& IndexName() const { return index_name_; }
    void SetIndexName(const std::string& name);
    // Raises EDatabaseError for a name in use, no fields, an unknown field, or (ixUnique,
    // ixPrimary) records that already repeat the key.
    TIndexDef& AddIndex(const std::string& name, const std::string& fields,
                        TIndexOptions options = 0, const std::string& desc_fields = "",
                        const std::string& case_ins_fields = "");
    void DeleteIndex(const std::string& name);
    TIndexDefs& IndexDefs() { return index_defs_; }
    const TIndexDefs& IndexDefs() const { return index_defs_; }

    // ---- aggregates ----
    TAggregates& Aggregates() { return aggregates_; }
    bool AggregatesActive() const { return aggregates_active_; }
    void SetAggregatesActive(bool v) { aggregates_active_ = v; }

    // ---- clones, search, bookmarks ----
    // Shares source's records. With reset the clone starts without filter and index; with
    // keep_settings it keeps its own; with neither it takes over the source's.
    void CloneCursor(TClientDataSet* source, bool reset, bool keep_settings = false);
    bool Locate(const std::string& key_fields, const Variant& key_value,
                TLocateOptions options = 0);
    bool Locate(const std::string& key_fields, const std::vector<Variant>& key_values,
                TLocateOptions options = 0);
    Variant Lookup(const std::string& key_fields, const Variant& key_value,
                   const std::string& result_field);
    Variant Lookup(const std::string& key_fields, const std::vector<Variant>& key_values,
                   const std::string& result_field);
    // The values of result_fields ("A;B") in the first record of the view whose keys match,
    // without moving the cursor; false (and no values) when none does.
    bool LookupFields(const std::string& key_fields, const std::vector<Variant>& key_values,
                      const std::string& result_fields, std::vector<Variant>& values);
    TBookmark GetBookmark();
    void GotoBookmark(TBookmark bookmark);  // EDatabaseError when the record is not in view
    bool BookmarkValid(TBookmark bookmark);
    // -1, 0 or 1 by the records' places in this cursor's view (no record first).
    int CompareBookmarks(TBookmark a, TBookmark b);

    // ---- files ----
    // The structure, index definitions and every record (whatever the filter) in the format
    // described in dataset_file.h; loading replaces structure, definitions and records.
    void SaveToFile(const std::string& path);
    void LoadFromFile(const std::string& path);

    // ---- provider ----
    void SetProvider(TDataSetProvider* provider) { provider_ = provider; }
    TDataSetProvider* Provider() const { return provider_; }
    TParamsList& Params() { return params_; }
    // Replaces structure and records (the provider's load): fields from specs, rows from the
    // filled store. The store must have been built from the same specs.
    void LoadStore(std::unique_ptr<RecordStore> store);

    // ---- for fields, aggregates and utilities ----
    struct Location {
        const RecordStore* store = nullptr;
        uint32_t row = 0;
    };
    Location ReadLocation();
    RecordStore& WriteBuffer(const TDataSetField& field);
    const std::shared_ptr<RecordStore>& Store() const { return store_; }
    // Rows of this cursor's view, in its order (filter and index applied).
    const std::vector<uint32_t>& ViewRows();
    Variant EvaluateAggregate(const std::string& expression);

private:
    void CheckActive() const;
    void CheckBrowseMode();  // posts a modified edit, cancels an untouched one
    void CheckUnique(const TIndexDef& def, int64_t except_row) const;
    std::vector<SortKey> KeysOf(const TIndexDef& def) const;
    void Sync();
    void RebuildView();
    bool ViewIsNatural() const { return !filter_ && keys_.empty(); }
    const std::vector<uint32_t>& Rows() const { return ViewIsNatural() ? store_->order : view_; }
    void SetPos(int64_t pos);
    int64_t FindInView(int64_t row) const;  // position of a record in the view, -1 if absent
    void RefreshCurrent();
    void BuildFields();
    void ApplyIndex();
    void ReapplyIndex(const std::string& old_names, const std::string& old_name);
    void ApplyFilter();
    bool Passes(uint32_t row) const;
    bool KeyLess(uint32_t a, uint32_t b) const;
    size_t SortedPosition(uint32_t row) const;
    std::vector<int> ResolveFields(const std::string& names) const;
    bool FindRecord(const std::vector<int>& cols, const std::vector<Variant>& values,
                    TLocateOptions options, size_t& found);
    bool FieldMatches(int col, uint32_t row, const Variant& value, TLocateOptions options) const;

    TFieldDefs field_defs_;
    TDataSetFields fields_;
    std::shared_ptr<RecordStore> store_;
    std::unique_ptr<RecordStore> buffer_;  // one row: the record being edited
    bool active_ = false;
    TDataSetState state_ = dsInactive;
    bool modified_ = false;
    bool appending_ = false;  // insert state entered by Append (record goes to the end)

    std::vector<uint32_t> view_;  // used when filtered or indexed
    uint64_t seen_version_ = 0;
    int64_t pos_ = 0;
    int64_t cur_row_ = -1;
    bool bof_ = true, eof_ = true;

    std::string filter_text_;
    bool filtered_ = false;
    std::unique_ptr<FilterPredicate> filter_;  // compiled while filtering applies

    std::string index_field_names_;
    std::string index_name_;
    TIndexDefs index_defs_{this};
    TFilterOptions filter_options_ = 0;
    std::vector<SortKey> keys_;

    TAggregates aggregates_;
    bool aggregates_active_ = false;
    bool log_changes_ = true;
    int disable_count_ = 0;

    TDataSetProvider* provider_ = nullptr;
    TParamsList params_;
};

}  // namespace qv

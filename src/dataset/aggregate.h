#pragma once
// Maintained aggregates of a dataset: SUM, COUNT(*), COUNT(field), MIN, MAX and AVG over a
// field, evaluated over the records of the dataset's view, so they follow its filter.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataset/variant.h"

namespace qv {

class TClientDataSet;
class RecordStore;

// "SUM(VALOR)", "COUNT(*)"... over the given rows of the store. Raises EDatabaseError for an
// expression it does not know and for an unknown field.
Variant ComputeAggregate(const std::string& expression, const RecordStore& store,
                         const std::vector<uint32_t>& rows);

class TAggregate {
public:
    explicit TAggregate(TClientDataSet* dataset) : dataset_(dataset) {}

    std::string AggregateName;
    const std::string& Expression() const { return expression_; }
    void SetExpression(const std::string& v) { expression_ = v; }
    bool Active() const { return active_; }
    void SetActive(bool v) { active_ = v; }
    // Null while the aggregate or the dataset's aggregates are not active, and for an
    // aggregate over no value (COUNT gives 0).
    Variant Value() const;

private:
    TClientDataSet* dataset_;
    std::string expression_;
    bool active_ = false;
};

class TAggregates {
public:
    explicit TAggregates(TClientDataSet* dataset) : dataset_(dataset) {}
    TAggregate* Add();
    void Remove(TAggregate* aggregate);  // frees it
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TAggregate& operator[](int i) const { return *items_.at(i); }
    TAggregate* Find(const std::string& name) const;  // by name, without regard to case

private:
    TClientDataSet* dataset_;
    std::vector<std::unique_ptr<TAggregate>> items_;
};

}  // namespace qv

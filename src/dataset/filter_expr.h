#pragma once
// Filter expressions of the dataset: comparisons = <> < > <= >=, AND, OR, NOT, parentheses,
// quoted strings ('' for a quote), numbers, dates in quotes against date fields, IS [NOT]
// NULL, [NOT] IN (...), [NOT] LIKE with % and _, TRUE/FALSE, UPPER/LOWER/TRIM of a value.
// Field names are case-insensitive, bare or in [brackets]. A comparison that meets a null
// is unknown, and an unknown record does not pass.
//
// The dataset's filter options: with case_insensitive text compares without regard to case;
// with partial_compare a text constant ending in '*' compared by = or <> stands for the texts
// that begin with what precedes the '*' (NOME = 'Ana*').
#include <cstdint>
#include <memory>
#include <string_view>

#include "dataset/record_store.h"

namespace qv {

class FilterPredicate {
public:
    virtual ~FilterPredicate() = default;
    // 1 true, 0 false, -1 unknown.
    virtual int Eval(const RecordStore& store, uint32_t row) const = 0;
    bool Matches(const RecordStore& store, uint32_t row) const { return Eval(store, row) == 1; }
};

struct FilterMatching {
    bool case_insensitive = false;
    bool partial_compare = true;
};

// Raises EDatabaseError naming the (1-based, in characters) position of a malformed part or
// of a field the store lacks.
std::unique_ptr<FilterPredicate> CompileFilter(std::string_view text, const RecordStore& store,
                                               FilterMatching options = {});

// SQL LIKE on UTF-8 text: % any run, _ one character.
bool LikeMatch(std::string_view text, std::string_view pattern, bool case_insensitive = false);

}  // namespace qv

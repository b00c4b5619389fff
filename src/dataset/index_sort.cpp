/*
 * Orders a list of row numbers of a RecordStore by several sort keys, comparing the stored values
 * of each key's column with nulls first in ascending order and descending applied on top. For 4096
 * rows or more each text key is first replaced by TextRanks' integer ranks; a sort on a single
 * text key then becomes a counting sort over ranks, while other sorts run std::stable_sort, so
 * rows equal on every key keep their input order.
 */
#include "dataset/index_sort.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "platform/encoding.h"

namespace qv {
namespace {

int CompareRaw(const RecordStore& s, const SortKey& k, uint32_t a, uint32_t b) {
    // Nulls sort before any value, and two nulls are equal. Kinds other than text, float and
    // decimal compare through GetInt.
    bool na = s.IsNull(k.col, a), nb = s.IsNull(k.col, b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (s.Kind(k.col)) {
        case StorageKind::Text: {
            std::string_view x = s.GetText(k.col, a), y = s.GetText(k.col, b);
            int c = k.case_insensitive ? CompareTextFolded(x, y) : x.compare(y);
            return c < 0 ? -1 : (c > 0);
        }
        case StorageKind::Float: {
            double x = s.GetFloat(k.col, a), y = s.GetFloat(k.col, b);
            return x < y ? -1 : (x > y);
        }
        case StorageKind::Decimal: {
            // Unscaled values compare directly because Scale is given per column, so all rows of a
            // column share it.
            int64_t x = s.GetUnscaled(k.col, a), y = s.GetUnscaled(k.col, b);
            return x < y ? -1 : (x > y);
        }
        default: {
            int64_t x = s.GetInt(k.col, a), y = s.GetInt(k.col, b);
            return x < y ? -1 : (x > y);
        }
    }
}

// For large sorts a text key is replaced by the rank of its value among the distinct values
// (0 for null), so the sort compares integers instead of strings.
std::vector<uint32_t> TextRanks(const RecordStore& s, const SortKey& k,
                                const std::vector<uint32_t>& rows, uint32_t& distinct_count) {
    // id is indexed by row number, so it spans every row slot; rows not in the list keep 0.
    std::vector<uint32_t> id(s.RowSlots(), 0);
    std::unordered_map<std::string_view, uint32_t> ids;
    std::vector<std::string_view> values;
    ids.reserve(1024);
    for (uint32_t r : rows) {
        if (s.IsNull(k.col, r)) continue;
        auto [it, added] =
            ids.try_emplace(s.GetText(k.col, r), static_cast<uint32_t>(values.size() + 1));
        if (added) values.push_back(it->first);
        id[r] = it->second;
    }
    std::vector<uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    auto cmp = [&](uint32_t x, uint32_t y) {
        return k.case_insensitive ? CompareTextFolded(values[x], values[y]) < 0
                                  : values[x] < values[y];
    };
    std::sort(order.begin(), order.end(), cmp);
    // Values that compare equal (case-insensitively) share a rank.
    std::vector<uint32_t> rank_of(values.size() + 1, 0);
    uint32_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // A new rank starts only when a value sorts strictly after the previous one; e.g.
        // case-insensitive 'b', 'A', 'a' give A and a rank 1 and b rank 2.
        if (i == 0 || cmp(order[i - 1], order[i])) ++rank;
        rank_of[order[i] + 1] = rank;
    }
    for (uint32_t r : rows) id[r] = rank_of[id[r]];
    // Counts the null rank 0 too, so the example yields 3.
    distinct_count = rank + 1;
    return id;
}

}  // namespace

// Unlike CompareText, a longer text always sorts after its own prefix.
int CompareTextFolded(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = UpperCodePoint(NextCodePoint(a, i)), y = UpperCodePoint(NextCodePoint(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int CompareOnKey(const RecordStore& s, const SortKey& k, uint32_t a, uint32_t b) {
    int c = CompareRaw(s, k, a, b);
    return k.descending ? -c : c;
}

void SortRows(const RecordStore& s, const std::vector<SortKey>& keys, std::vector<uint32_t>& rows) {
    if (keys.empty() || rows.size() < 2) return;
    constexpr size_t kRankFrom = 4096;
    std::vector<std::vector<uint32_t>> ranks(keys.size());
    uint32_t distinct = 0;
    // distinct is overwritten by each text key; only the single-key path below reads it.
    if (rows.size() >= kRankFrom)
        for (size_t i = 0; i < keys.size(); ++i)
            if (s.Kind(keys[i].col) == StorageKind::Text)
                ranks[i] = TextRanks(s, keys[i], rows, distinct);

    if (keys.size() == 1 && !ranks[0].empty()) {
        // One text key: a counting sort by rank, stable by construction.
        const std::vector<uint32_t>& rank = ranks[0];
        std::vector<uint32_t> start(distinct + 1, 0);
        // Counts rows per bucket one slot ahead, so after the prefix sums start[b] is the first
        // output position of bucket b. Descending maps rank r to distinct - 1 - r, putting null
        // (rank 0) last: with distinct 3, rank 2 goes to bucket 0.
        for (uint32_t r : rows)
            ++start[(keys[0].descending ? distinct - 1 - rank[r] : rank[r]) + 1];
        for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        std::vector<uint32_t> sorted(rows.size());
        for (uint32_t r : rows)
            sorted[start[keys[0].descending ? distinct - 1 - rank[r] : rank[r]]++] = r;
        rows.swap(sorted);
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
        for (size_t i = 0; i < keys.size(); ++i) {
            int c;
            // Ranked keys compare integers, negated for descending as CompareOnKey does.
            if (!ranks[i].empty()) {
                c = ranks[i][a] < ranks[i][b] ? -1 : (ranks[i][a] > ranks[i][b]);
                if (keys[i].descending) c = -c;
            } else {
                c = CompareOnKey(s, keys[i], a, b);
            }
            if (c != 0) return c < 0;
        }
        return false;
    });
}

}  // namespace qv

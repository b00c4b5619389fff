#include "dataset/aggregate.h"

#include <strings.h>

#include <algorithm>

#include "dataset/client_dataset.h"
#include "dataset/field.h"
#include "dataset/record_store.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {
namespace {

[[noreturn]] void Invalid(const std::string& expression) {
    throw EDatabaseError("Expressão de agregado inválida: '" + expression + "'");
}

Variant Sum(const RecordStore& s, int col, const std::vector<uint32_t>& rows, int64_t& count) {
    count = 0;
    switch (s.Kind(col)) {
        case StorageKind::Decimal: {
            __int128 total = 0;
            for (uint32_t r : rows)
                if (!s.IsNull(col, r)) {
                    total += s.GetUnscaled(col, r);
                    ++count;
                }
            if (total > INT64_MAX || total < INT64_MIN)
                throw ERangeError("Soma fora da faixa de valores decimais");
            return count ? Variant(Decimal(static_cast<int64_t>(total), s.Scale(col))) : Variant();
        }
        case StorageKind::Int32:
        case StorageKind::Int64:
        case StorageKind::Boolean: {
            int64_t total = 0;
            for (uint32_t r : rows)
                if (!s.IsNull(col, r)) {
                    if (__builtin_add_overflow(total, s.GetInt(col, r), &total))
                        throw ERangeError("Soma fora da faixa de inteiros");
                    ++count;
                }
            return count ? Variant(total) : Variant();
        }
        case StorageKind::Float: {
            double total = 0;
            for (uint32_t r : rows)
                if (!s.IsNull(col, r)) {
                    total += s.GetFloat(col, r);
                    ++count;
                }
            return count ? Variant(total) : Variant();
        }
        case StorageKind::Text: break;
    }
    throw EDatabaseError("Não é possível somar o campo de texto '" + s.specs()[col].name + "'");
}

}  // namespace

Variant ComputeAggregate(const std::string& expression, const RecordStore& s,
                         const std::vector<uint32_t>& rows) {
    std::string e = Trim(expression);
    size_t open = e.find('('), close = e.rfind(')');
    if (open == std::string::npos || close != e.size() - 1 || close < open) Invalid(expression);
    std::string fn = UpperCase(Trim(e.substr(0, open)));
    std::string arg = Trim(e.substr(open + 1, close - open - 1));
    if (arg.size() >= 2 && arg.front() == '[' && arg.back() == ']')
        arg = arg.substr(1, arg.size() - 2);
    if (arg.empty()) Invalid(expression);

    if (fn == "COUNT" && arg == "*") return Variant(static_cast<int64_t>(rows.size()));
    int col = s.IndexOf(arg);
    if (col < 0) {
        if (fn != "SUM" && fn != "COUNT" && fn != "MIN" && fn != "MAX" && fn != "AVG")
            Invalid(expression);
        throw EDatabaseError("Campo '" + arg + "' não encontrado");
    }
    if (fn == "COUNT") {
        int64_t n = 0;
        for (uint32_t r : rows) n += !s.IsNull(col, r);
        return Variant(n);
    }
    if (fn == "SUM") {
        int64_t n;
        return Sum(s, col, rows, n);
    }
    if (fn == "AVG") {
        int64_t n;
        Variant total = Sum(s, col, rows, n);
        return n ? Variant(total.AsDouble() / static_cast<double>(n)) : Variant();
    }
    if (fn == "MIN" || fn == "MAX") {
        bool want_max = fn == "MAX";
        int64_t best = -1;
        for (uint32_t r : rows) {
            if (s.IsNull(col, r)) continue;
            if (best < 0) {
                best = r;
                continue;
            }
            uint32_t b = static_cast<uint32_t>(best);
            int c;
            switch (s.Kind(col)) {
                case StorageKind::Text: c = s.GetText(col, r).compare(s.GetText(col, b)); break;
                case StorageKind::Float:
                    c = s.GetFloat(col, r) < s.GetFloat(col, b)
                            ? -1
                            : s.GetFloat(col, r) > s.GetFloat(col, b);
                    break;
                case StorageKind::Decimal:
                    c = s.GetUnscaled(col, r) < s.GetUnscaled(col, b)
                            ? -1
                            : s.GetUnscaled(col, r) > s.GetUnscaled(col, b);
                    break;
                default:
                    c = s.GetInt(col, r) < s.GetInt(col, b) ? -1
                                                            : s.GetInt(col, r) > s.GetInt(col, b);
                    break;
            }
            if (want_max ? c > 0 : c < 0) best = r;
        }
        return best < 0 ? Variant() : StoredValue(s, col, static_cast<uint32_t>(best));
    }
    Invalid(expression);
}

Variant TAggregate::Value() const {
    if (!active_ || !dataset_->AggregatesActive() || !dataset_->Active()) return {};
    return dataset_->EvaluateAggregate(expression_);
}

TAggregate* TAggregates::Add() {
    items_.push_back(std::make_unique<TAggregate>(dataset_));
    return items_.back().get();
}

void TAggregates::Remove(TAggregate* aggregate) {
    items_.erase(
        std::remove_if(items_.begin(), items_.end(),
                       [&](const std::unique_ptr<TAggregate>& p) { return p.get() == aggregate; }),
        items_.end());
}

TAggregate* TAggregates::Find(const std::string& name) const {
    for (const auto& a : items_)
        if (a->AggregateName.size() == name.size() &&
            strncasecmp(a->AggregateName.data(), name.data(), name.size()) == 0)
            return a.get();
    return nullptr;
}

}  // namespace qv

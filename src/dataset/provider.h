#pragma once
// The link from a query to a client dataset: opening the dataset through the provider opens
// the query and copies its fields and all its rows in, replacing what the dataset held.
#include "dataset/client_dataset.h"

namespace qv {

class TSQLQuery;

class TDataSetProvider {
public:
    TSQLQuery* DataSet() const { return query_; }
    void SetDataSet(TSQLQuery* query) { query_ = query; }
    // When false, every field arrives not required, whatever the database declares.
    bool KeepRequired = true;

    // Opens the query when closed, reads it to its end and hands the rows to target.
    void Load(TClientDataSet& target);

private:
    TSQLQuery* query_ = nullptr;
};

}  // namespace qv

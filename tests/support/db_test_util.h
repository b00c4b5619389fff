#pragma once
// A fresh schema database and an open connection to it, for the access-layer tests.
#include <gtest/gtest.h>

#include <memory>

#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "support/firebird_db.h"

namespace qv::test {

inline std::unique_ptr<TSQLConnection> Connect(const FirebirdDb& db) {
    auto c = std::make_unique<TSQLConnection>();
    c->Params = db.ConnectionParams();
    c->Open();
    return c;
}

// Runs one statement that returns rows and hands back the first row's first column text.
inline std::string Scalar(TSQLConnection& c, const std::string& sql) {
    TSQLQuery q(&c);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).AsString();
}

}  // namespace qv::test

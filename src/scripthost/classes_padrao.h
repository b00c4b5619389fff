#pragma once
// The platform classes scripts use directly, as the platform shapes them: the in-memory dataset
// (TClientDataSet) with its fields, field and index definitions and aggregates, the SQL query
// (TSQLQuery) with its text, parameters and fields, and the enumerations they take. Routine
// classes take and return TClientDataSet* and TSQLQuery* through these descriptions.
//
// TField and TFields are what scripts declare and receive; the objects behind them are the
// fields of a dataset or of a query, each described by its own class under TField (and TFields),
// and every member reached through TField is the object's own class's.
#include <string>

#include "dataset/client_dataset.h"
#include "db/field_type.h"
#include "db/sql_query.h"
#include "script/string_list.h"
#include "scripthost/reflexao.h"

namespace qv {

const TClasseInfo& ClasseTField();               // what scripts see of any field
const TClasseInfo& ClasseTClientDataSetField();  // a dataset's field (TDataSetField)
const TClasseInfo& ClasseTSQLQueryField();       // a field of a query's current row (TField)
const TClasseInfo& ClasseTFields();
const TClasseInfo& ClasseTClientDataSetFields();
const TClasseInfo& ClasseTSQLQueryFields();
const TClasseInfo& ClasseTFieldDef();
const TClasseInfo& ClasseTFieldDefs();
const TClasseInfo& ClasseTIndexDef();
const TClasseInfo& ClasseTIndexDefs();
const TClasseInfo& ClasseTAggregate();
const TClasseInfo& ClasseTAggregates();
const TClasseInfo& ClasseTClientDataSet();
const TClasseInfo& ClasseTSQLQuery();
const TClasseInfo& ClasseTSQLText();
const TClasseInfo& ClasseTParam();
const TClasseInfo& ClasseTParams();
// The interpreter's own string list: a routine parameter of this type receives the script's
// list object itself; a list a routine returns (or hands out through var/out) reaches the
// script as its native TStringList and belongs to the script.
const TClasseInfo& ClasseTStringList();

// The 52 field-type names in ordinal order, joined by ", ".
std::string ValoresTFieldType();

// The message of every write to a query's fields: a query's result is read-only.
[[noreturn]] void FalhaDataSetSomenteLeitura();

// constructor Create(AOwner: TComponent) of the component classes: the executor makes the object
// with the class's own constructor (TClasseInfo::criar); the owner is not used, the script frees
// what it creates.
TMetodoInfo ConstrutorComponente();

}  // namespace qv

QV_CLASSE_SCRIPT(qv::TDataSetField, qv::ClasseTClientDataSetField);
QV_CLASSE_SCRIPT(qv::TField, qv::ClasseTSQLQueryField);
QV_CLASSE_SCRIPT(qv::TDataSetFields, qv::ClasseTClientDataSetFields);
QV_CLASSE_SCRIPT(qv::TQueryFields, qv::ClasseTSQLQueryFields);
QV_CLASSE_SCRIPT(qv::TFieldDef, qv::ClasseTFieldDef);
QV_CLASSE_SCRIPT(qv::TFieldDefs, qv::ClasseTFieldDefs);
QV_CLASSE_SCRIPT(qv::TIndexDef, qv::ClasseTIndexDef);
QV_CLASSE_SCRIPT(qv::TIndexDefs, qv::ClasseTIndexDefs);
QV_CLASSE_SCRIPT(qv::TAggregate, qv::ClasseTAggregate);
QV_CLASSE_SCRIPT(qv::TAggregates, qv::ClasseTAggregates);
QV_CLASSE_SCRIPT(qv::TClientDataSet, qv::ClasseTClientDataSet);
QV_CLASSE_SCRIPT(qv::TSQLQuery, qv::ClasseTSQLQuery);
QV_CLASSE_SCRIPT(qv::TSQLText, qv::ClasseTSQLText);
QV_CLASSE_SCRIPT(qv::TParam, qv::ClasseTParam);
QV_CLASSE_SCRIPT(qv::TParams, qv::ClasseTParams);

template <>
struct qv::TEnumeradoScript<qv::TFieldType> {
    static const char* Nome() { return "TFieldType"; }
    static const std::vector<std::string>& Valores();
};

QV_ENUMERADO_SCRIPT(qv::TDataSetState, "TDataSetState", "dsInactive", "dsBrowse", "dsEdit",
                    "dsInsert", "dsSetKey", "dsCalcFields", "dsFilter", "dsNewValue", "dsOldValue",
                    "dsCurValue", "dsBlockRead", "dsInternalCalc", "dsOpening");
QV_ENUMERADO_SCRIPT(qv::TLocateOption, "TLocateOption", "loCaseInsensitive", "loPartialKey");
QV_ENUMERADO_SCRIPT(qv::TIndexOption, "TIndexOption", "ixPrimary", "ixUnique", "ixDescending",
                    "ixCaseInsensitive", "ixExpression", "ixNonMaintained");
QV_ENUMERADO_SCRIPT(qv::TFilterOption, "TFilterOption", "foCaseInsensitive", "foNoPartialCompare");

namespace qv {
// The formats a dataset file may be asked for; every one writes the format of dataset_file.h.
enum class TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };
}  // namespace qv
QV_ENUMERADO_SCRIPT(qv::TDataPacketFormat, "TDataPacketFormat", "dfBinary", "dfXML", "dfXMLUTF8");

template <>
struct qv::conversao::Tipo<qv::script::TStringList*, void> {
    static const qv::TClasseInfo* Classe() { return &qv::ClasseTStringList(); }
    static std::string Nome() { return "TStringList"; }
    static qv::script::TStringList* De(const qv::script::Value& v);
    static qv::script::Value Para(qv::script::TStringList* x);
};

#include "dataset/client_dataset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/exception.h"

namespace qv {
namespace {

// ID, NOME, VALOR (2 places), DATA, ATIVO.
struct Row {
    int id;
    const char* nome;
    const char* valor;  // nullptr: null
    const char* data;
    const char* ativo;
};

void Define(TClientDataSet& ds) {
    ds.FieldDefs().Add("ID", ftInteger, 0, true);
    ds.FieldDefs().Add("NOME", ftString, 20);
    ds.FieldDefs().Add("VALOR", ftFMTBcd, 2);
    ds.FieldDefs().Add("DATA", ftDate);
    ds.FieldDefs().Add("ATIVO", ftString, 1);
    ds.CreateDataSet();
}

void Fill(TClientDataSet& ds, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(r.id);
        ds.FieldByName("NOME").SetAsString(r.nome);
        if (r.valor) ds.FieldByName("VALOR").SetAsString(r.valor);
        ds.FieldByName("DATA").SetAsString(r.data);
        ds.FieldByName("ATIVO").SetAsString(r.ativo);
        ds.Post();
    }
    ds.First();
}

const std::vector<Row> kRows = {
    {1, "Bruno", "10,50", "31/12/2024", "S"}, {2, "ana", "3,25", "01/01/2025", "N"},
    {3, "Carla", nullptr, "15/06/2024", "S"}, {4, "Ana", "20", "31/12/2024", "S"},
    {5, "Bruno", "7,75", "02/02/2025", "N"},
};

// The IDs of the records in the dataset's current order.
std::vector<int> Ids(TClientDataSet& ds) {
    std::vector<int> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("ID").AsInteger());
    return out;
}

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Define(ds);
        Fill(ds, kRows);
    }
    TClientDataSet ds;
};

TEST_F(DataSetTest, TypedWritesConvertTextAsTheFieldReadsIt) {
    ds.First();
    ds.Edit();
    ds.FieldByName("DATA").SetAsString("29/02/2024");
    ds.FieldByName("VALOR").SetAsString("1234,5");
    ds.FieldByName("NOME").SetAsString("um nome bem mais longo que vinte");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("DATA").AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(ds.FieldByName("DATA").AsString(), "29/02/2024");
    EXPECT_EQ(ds.FieldByName("VALOR").AsBCD(), Decimal(123450, 2));
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "um nome bem mais lon");  // cut at Size

    ds.Edit();
    ds.FieldByName("VALOR").SetAsString("");  // empty text clears a non-text field
    ds.FieldByName("DATA").SetAsDateTime(EncodeDateTime(2024, 3, 1, 10, 30, 0));
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("VALOR").IsNull());
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 0);
    EXPECT_EQ(ds.FieldByName("DATA").AsDateTime(), EncodeDate(2024, 3, 1));  // date keeps no time

    ds.Edit();
    EXPECT_THROW(ds.FieldByName("DATA").SetAsString("31/02/2024"), EConvertError);
    EXPECT_THROW(ds.FieldByName("ID").SetAsString("doze"), EConvertError);
    EXPECT_THROW(ds.FieldByName("VALOR").SetAsString("1.234,50"), EConvertError);
    ds.Cancel();
}

TEST(DataSetFieldTypes, EveryStorageRoundTripsThroughValue) {
    TClientDataSet ds;
    ds.FieldDefs().Add("S", ftSmallint);
    ds.FieldDefs().Add("L", ftLargeint);
    ds.FieldDefs().Add("B", ftBoolean);
    ds.FieldDefs().Add("F", ftFloat);
    ds.FieldDefs().Add("C", ftCurrency);
    ds.FieldDefs().Add("T", ftTime);
    ds.FieldDefs().Add("DT", ftDateTime);
    ds.FieldDefs().Add("M", ftMemo);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("S").SetAsString("-12");
    ds.FieldByName("L").SetAsLargeInt(9000000000LL);
    ds.FieldByName("B").SetAsString("True");
    ds.FieldByName("F").SetAsString("1,5");
    ds.FieldByName("C").SetAsFloat(1234.5);
    ds.FieldByName("T").SetAsString("13:45:10");
    ds.FieldByName("DT").SetAsString("31/12/2024 23:59:58");
    ds.FieldByName("M").SetAsString(std::string(5000, 'x'));
    EXPECT_THROW(ds.FieldByName("S").SetAsInteger(40000), ERangeError);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("S").AsInteger(), -12);
    EXPECT_EQ(ds.FieldByName("L").AsString(), "9000000000");
    EXPECT_TRUE(ds.FieldByName("B").AsBoolean());
    EXPECT_EQ(ds.FieldByName("F").AsString(), "1,5");
    EXPECT_EQ(ds.FieldByName("C").DisplayText(), "R$ 1.234,50");
    EXPECT_EQ(ds.FieldByName("T").AsString(), "13:45:10");
    EXPECT_EQ(ds.FieldByName("DT").AsString(), "31/12/2024 23:59:58");
    EXPECT_EQ(ds.FieldByName("M").AsString().size(), 5000u);
    EXPECT_EQ(ds.FieldByName("F").Value().kind(), Variant::Kind::Float);
    EXPECT_EQ(ds.FieldByName("DT").Value().kind(), Variant::Kind::DateTime);
    EXPECT_STREQ(ds.FieldByName("C").ClassName(), "TCurrencyField");
}

TEST_F(DataSetTest, NavigationFlagsAndRecordNumbers) {
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.SetRecNo(4);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(ds.MoveBy(-2), -2);
    EXPECT_EQ(ds.RecNo(), 3);

    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    EXPECT_TRUE(ds.FieldByName("NOME").IsNull());
    EXPECT_EQ(ds.FieldCount(), 5);  // structure kept
}

TEST_F(DataSetTest, EditingStates) {
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("mudado");
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "mudado");  // the edit buffer is read back
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "ana");

    ds.Insert();  // before record 2
    ds.FieldByName("ID").SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(Ids(ds), (std::vector<int>{1, 9, 2, 3, 4, 5}));

    ds.SetRecNo(2);
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);  // the next record becomes current
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
    EXPECT_EQ(ds.RecordCount(), 4);

    ds.Append();
    EXPECT_THROW(ds.Post(), EDatabaseError);  // ID is required
    ds.Cancel();
    EXPECT_THROW(ds.FieldByName("NOME").SetAsString("x"), EDatabaseError);  // not editing

    ds.Edit();
    ds.FieldByName("NOME").SetAsString("navegar grava");
    ds.First();  // moving posts a modified record
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.Lookup("ID", Variant(4), "NOME").AsString(), "navegar grava");
    EXPECT_THROW(ds.FieldByName("NAO_EXISTE"), EDatabaseError);
    EXPECT_EQ(ds.FindField("nome"), &ds.FieldByName("NOME"));
}

TEST_F(DataSetTest, ClonesShareRecordsButNotCursorFilterOrIndex) {
    ds.SetFilter("ATIVO = 'S'");
    ds.SetFiltered(true);
    ds.SetIndexFieldNames("NOME");

    TClientDataSet clone;
    clone.CloneCursor(&ds, true);
    EXPECT_EQ(clone.RecordCount(), 5);  // reset: no filter, no index
    EXPECT_EQ(Ids(clone), (std::vector<int>{1, 2, 3, 4, 5}));

    clone.SetRecNo(3);
    clone.Edit();
    clone.FieldByName("ATIVO").SetAsString("N");
    clone.Post();
    EXPECT_EQ(Ids(ds), (std::vector<int>{4, 1}));  // the edit took record 3 out of ds's filter

    ds.First();
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Zeca");
    ds.Post();
    EXPECT_TRUE(clone.Locate("ID", Variant(4)));
    EXPECT_EQ(clone.FieldByName("NOME").AsString(), "Zeca");

    clone.Append();
    clone.FieldByName("ID").SetAsInteger(6);
    clone.FieldByName("NOME").SetAsString("Abel");
    clone.FieldByName("ATIVO").SetAsString("S");
    clone.Post();
    EXPECT_EQ(Ids(ds), (std::vector<int>{6, 1, 4}));

    clone.First();
    clone.Delete();
    EXPECT_EQ(Ids(ds), (std::vector<int>{6, 4}));

    TClientDataSet same;
    same.CloneCursor(&ds, false, false);  // takes the source's settings
    EXPECT_EQ(Ids(same), (std::vector<int>{6, 4}));
    ds.EmptyDataSet();
    EXPECT_TRUE(clone.IsEmpty());
}

TEST_F(DataSetTest, FilterExpressions) {
    struct Case {
        const char* filter;
        std::vector<int> ids;
    } cases[] = {
        {"ATIVO = 'S'", {1, 3, 4}},
        {"ativo <> 'S' and VALOR > 5", {5}},
        {"VALOR >= 7.75 OR ID = 2", {1, 2, 4, 5}},
        {"NOT (ATIVO = 'S') ", {2, 5}},
        {"VALOR IS NULL", {3}},
        {"VALOR IS NOT NULL AND VALOR < 10", {2, 5}},
        {"NOT VALOR > 10", {2, 5}},  // null is unknown: record 3 stays out
        {"ID IN (1, 3, 5)", {1, 3, 5}},
        {"NOME NOT IN ('Ana', 'ana')", {1, 3, 5}},
        {"NOME LIKE 'B%'", {1, 5}},
        {"NOME LIKE '_n%'", {2, 4}},
        {"DATA = '31/12/2024'", {1, 4}},
        {"DATA < '01/01/2025' AND (NOME = 'Carla' OR NOME = 'Ana')", {3, 4}},
        {"[NOME] = 'O''Neil'", {}},
        {"UPPER(NOME) = 'ANA'", {2, 4}},
        {"VALOR = 20", {4}},
        {"VALOR = '10,5'", {1}},
        {"ID > -1 AND ID <= 2", {1, 2}},
    };
    for (const Case& c : cases) {
        ds.SetFilter(c.filter);
        ds.SetFiltered(true);
        EXPECT_EQ(Ids(ds), c.ids) << c.filter;
        ds.SetFiltered(false);
    }
    ds.SetFilter("");
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 5);  // a blank filter filters nothing
}

TEST_F(DataSetTest, FilterOptionsCaseAndPartialText) {
    constexpr TFilterOptions ci = foCaseInsensitive, inteiro = foNoPartialCompare;
    struct Case {
        const char* filter;
        TFilterOptions options;
        std::vector<int> ids;
    } cases[] = {
        {"NOME = 'B*'", 0, {1, 5}},
        {"NOME = 'b*'", ci, {1, 5}},
        {"NOME = 'B*'", inteiro, {}},
        {"NOME <> 'A*'", 0, {1, 2, 3, 5}},
        {"'A*' = NOME", 0, {}},  // only a constant on the right stands for a prefix
        {"UPPER(NOME) = 'AN*'", 0, {2, 4}},
        {"NOME IN ('ANA', 'carla')", ci, {2, 3, 4}},
        {"NOME LIKE 'a%'", ci, {2, 4}},
        {"NOME > 'b'", ci, {1, 3, 5}},
        {"NOME > 'b'", 0, {}},
    };
    for (const Case& c : cases) {
        ds.SetFilterOptions(c.options);
        ds.SetFilter(c.filter);
        ds.SetFiltered(true);
        EXPECT_EQ(Ids(ds), c.ids) << c.filter << " " << c.options;
        ds.SetFiltered(false);
    }
}

TEST_F(DataSetTest, UniqueIndexesRefuseRepeatedKeys) {
    ds.AddIndex("PK", "ID", ixPrimary);
    EXPECT_THROW(ds.AddIndex("NOMES", "NOME", ixUnique), EDatabaseError);  // Bruno twice
    EXPECT_EQ(ds.IndexDefs().IndexOf("NOMES"), -1);
    ds.AddIndex("NOMES", "NOME;ID", ixUnique | ixCaseInsensitive);
    ds.First();
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Outro");  // its own key may stay as it is
    ds.Post();
    ds.Edit();
    ds.FieldByName("ID").SetAsInteger(2);
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(6);
    ds.FieldByName("NOME").SetAsString("ANA");
    ds.Post();  // ANA with another ID is another key
    EXPECT_EQ(ds.RecordCount(), 6);
    ds.IndexDefs().Clear();
    EXPECT_EQ(ds.IndexDefs().Count(), 0);
}

TEST_F(DataSetTest, MalformedFilterNamesThePosition) {
    struct Case {
        const char* filter;
        const char* message;
    } cases[] = {
        {"NOME = ", "Filtro inválido na posição 8: fim inesperado do filtro: esperado um valor"},
        {"XPTO = 1", "Filtro inválido na posição 1: campo 'XPTO' não encontrado"},
        {"ID = 1 AND (NOME = 'a'",
         "Filtro inválido na posição 23: fim inesperado do filtro: esperado ')'"},
        {"NOME = 'aberto", "Filtro inválido na posição 8: texto entre aspas não terminado"},
        {"ID = 1 ID = 2", "Filtro inválido na posição 8: texto inesperado 'ID'"},
        {"NOME ! 'a'", "Filtro inválido na posição 6: caractere inesperado '!'"},
        {"ação = 1", "Filtro inválido na posição 1: campo 'ação' não encontrado"},
        {"DATA = 'ontem'",
         "Filtro inválido na posição 8: 'ontem' não é uma data válida para o campo 'DATA'"},
        {"NOME", "Filtro inválido na posição 5: esperado um operador de comparação"},
    };
    for (const Case& c : cases) {
        ds.SetFilter(c.filter);
        try {
            ds.SetFiltered(true);
            ADD_FAILURE() << "no error for " << c.filter;
        } catch (const EDatabaseError& e) { EXPECT_EQ(std::string(e.what()), c.message); }
        EXPECT_FALSE(ds.Filtered());  // a rejected filter is not applied
        EXPECT_EQ(ds.RecordCount(), 5);
    }
}

TEST_F(DataSetTest, IndexesOrderStablyAndPerCursor) {
    ds.SetIndexFieldNames("ATIVO;NOME");
    EXPECT_EQ(Ids(ds), (std::vector<int>{5, 2, 4, 1, 3}));
    ds.SetIndexFieldNames("DATA");  // equal dates keep their insertion order
    EXPECT_EQ(Ids(ds), (std::vector<int>{3, 1, 4, 2, 5}));
    ds.SetIndexFieldNames("VALOR");  // null first
    EXPECT_EQ(Ids(ds), (std::vector<int>{3, 2, 5, 1, 4}));

    ds.AddIndex("IDX", "NOME", ixDescending);
    ds.SetIndexName("IDX");
    EXPECT_EQ(ds.IndexFieldNames(), "");
    EXPECT_EQ(Ids(ds), (std::vector<int>{2, 3, 1, 5, 4}));  // bytewise: lower case last
    ds.AddIndex("IDX_CI", "NOME;ID", ixCaseInsensitive, "ID");
    ds.SetIndexName("IDX_CI");
    EXPECT_EQ(Ids(ds), (std::vector<int>{4, 2, 5, 1, 3}));
    EXPECT_THROW(ds.AddIndex("IDX", "ID"), EDatabaseError);
    EXPECT_THROW(ds.AddIndex("OUTRO", "XPTO"), EDatabaseError);

    ds.DeleteIndex("IDX_CI");  // the index in use: back to natural order
    EXPECT_EQ(ds.IndexName(), "");
    EXPECT_EQ(Ids(ds), (std::vector<int>{1, 2, 3, 4, 5}));

    // A posted edit moves the record to its place in the index.
    ds.SetIndexFieldNames("ID");
    ds.First();
    ds.Edit();
    ds.FieldByName("ID").SetAsInteger(10);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(Ids(ds), (std::vector<int>{2, 3, 4, 5, 10}));
    EXPECT_THROW(ds.SetIndexFieldNames("XPTO"), EDatabaseError);
    EXPECT_EQ(ds.IndexFieldNames(), "ID");
}

TEST_F(DataSetTest, AggregatesFollowTheFilter) {
    TAggregate* sum = ds.Aggregates().Add();
    sum->SetExpression("SUM(VALOR)");
    sum->SetActive(true);
    EXPECT_TRUE(sum->Value().IsNull());  // aggregates switched off
    ds.SetAggregatesActive(true);
    EXPECT_EQ(sum->Value().AsDecimal(2), Decimal(4150, 2));

    struct Case {
        const char* expression;
        const char* filter;
        const char* text;  // value as text; "" for null
    } cases[] = {
        {"SUM(VALOR)", "ATIVO = 'S'", "30,50"},
        {"COUNT(*)", "ATIVO = 'S'", "3"},
        {"COUNT(VALOR)", "ATIVO = 'S'", "2"},
        {"MIN(NOME)", "", "Ana"},
        {"MAX(DATA)", "", "02/02/2025"},
        {"AVG(ID)", "ATIVO = 'N'", "3,5"},
        {"SUM(VALOR)", "ID > 100", ""},
        {"COUNT(*)", "ID > 100", "0"},
        {"max(id)", "", "5"},
    };
    TAggregate* agg = ds.Aggregates().Add();
    agg->SetActive(true);
    for (const Case& c : cases) {
        agg->SetExpression(c.expression);
        ds.SetFilter(c.filter);
        ds.SetFiltered(true);
        EXPECT_EQ(agg->Value().AsString(), c.text) << c.expression << " / " << c.filter;
    }
    agg->SetExpression("SOMA(VALOR)");
    EXPECT_THROW(agg->Value(), EDatabaseError);
    agg->SetExpression("SUM(XPTO)");
    EXPECT_THROW(agg->Value(), EDatabaseError);
}

TEST_F(DataSetTest, LocateAndLookup) {
    struct Case {
        const char* fields;
        std::vector<Variant> keys;
        TLocateOptions options;
        int id;  // 0: not found
    } cases[] = {
        {"NOME", {"Ana"}, 0, 4},
        {"NOME", {"ANA"}, 0, 0},  // exact and case-sensitive by default
        {"NOME", {"ANA"}, loCaseInsensitive, 2},
        {"NOME", {"Br"}, loPartialKey, 1},
        {"NOME", {"br"}, loPartialKey, 0},
        {"NOME;ATIVO", {"Bruno", "N"}, 0, 5},
        {"VALOR", {Variant(Decimal(2000, 2))}, 0, 4},
        {"VALOR", {Variant(7.75)}, 0, 5},
        {"VALOR", {Variant()}, 0, 3},
        {"DATA", {"01/01/2025"}, 0, 2},
        {"ID", {"3"}, 0, 3},
    };
    for (const Case& c : cases) {
        ds.SetRecNo(3);
        bool found = ds.Locate(c.fields, c.keys, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields;
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), found ? c.id : 3)
            << c.fields;  // no move when not found
    }
    EXPECT_EQ(ds.Lookup("ID", Variant(2), "NOME").AsString(), "ana");
    EXPECT_TRUE(ds.Lookup("ID", Variant(99), "NOME").IsNull());
    EXPECT_THROW(ds.Locate("XPTO", Variant(1)), EDatabaseError);
    EXPECT_THROW(ds.Locate("ID", Variant("um")), EConvertError);
}

TEST_F(DataSetTest, DisplayTextUsesTheDisplayFormat) {
    ds.SetRecNo(4);
    TDataSetField& valor = ds.FieldByName("VALOR");
    EXPECT_EQ(valor.DisplayText(), "20,00");  // all places of the decimal field
    valor.SetDisplayFormat("#,##0.000");
    ds.Edit();
    valor.SetAsString("1234567,891");
    ds.Post();
    EXPECT_EQ(valor.AsString(), "1234567,89");  // stored at the field's two places
    EXPECT_EQ(valor.DisplayText(), "1.234.567,890");
    ds.FieldByName("DATA").SetDisplayFormat("dd/mm/yy");
    EXPECT_EQ(ds.FieldByName("DATA").DisplayText(), "31/12/24");
    ds.SetRecNo(3);
    EXPECT_EQ(valor.DisplayText(), "");  // null shows nothing
}

TEST(DataSetLifecycle, ClosedAndUndefinedDataSets) {
    TClientDataSet ds;
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);  // no field definitions
    EXPECT_THROW(ds.Open(), EDatabaseError);           // no provider
    EXPECT_THROW(ds.First(), EDatabaseError);
    ds.FieldDefs().Add("A", ftInteger);
    EXPECT_THROW(ds.FieldDefs().Add("a", ftString, 5), EDatabaseError);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("A").SetAsInteger(1);
    ds.Post();
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);
    ds.CreateDataSet();  // definitions survive the close; the records do not
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.FieldCount(), 1);
}

}  // namespace
}  // namespace qv

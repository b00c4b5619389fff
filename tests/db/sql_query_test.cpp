/*
 * Exercises TSQLQuery against a Firebird database built by the test helpers. Each test creates a
 * table T with one column per SQL type, writes through named parameters and reads the rows back
 * through fields. The tests cover parameter parsing and errors, exact NUMERIC values, ISO 8859-1
 * text, whole blobs, column descriptions, typed values at their limits, row counts and procedure
 * outputs. The last two tests need no database: they check TParam's text form and the Decimal
 * type's parsing, rounding and ranges.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/encoding.h"
#include "platform/exception.h"
#include "support/db_test_util.h"

namespace qv {
namespace {

using test::Connect;
using test::FirebirdDb;
using test::Scalar;

// A fixture that gives each test its own database and connection, with table T already created.
class SqlQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        c = Connect(db);
        c->ExecuteDirect(
            "CREATE TABLE T (ID INTEGER NOT NULL, NOME VARCHAR(40), COD CHAR(3), "
            "V152 NUMERIC(15,2), V184 NUMERIC(18,4), F DOUBLE PRECISION, D DATE, H TIME, "
            "TS TIMESTAMP, B BLOB SUB_TYPE BINARY, M BLOB SUB_TYPE TEXT, L BOOLEAN, "
            "BIG BIGINT, S SMALLINT, BIN VARCHAR(4) CHARACTER SET OCTETS)");
    }
    // db is declared before c, so c is destroyed first and the connection closes before the
    // database helper goes away.
    FirebirdDb db;
    std::unique_ptr<TSQLConnection> c;
};

// Colon markers inside a string literal, a quoted identifier and both comment styles are left as
// text. :P and :p name one parameter, so ParamPositions maps both occurrences to index 0.
TEST_F(SqlQueryTest, RepeatedNameIsOneParameterAndMarkersInQuotesAreText) {
    TSQLQuery q(c.get());
    q.SQL().Add("SELECT ':NAO' AS A, 1 AS \":X\", CAST(:P AS INTEGER) + CAST(:p AS INTEGER) AS S");
    q.SQL().Add("/* :COMENTARIO */ FROM RDB$DATABASE -- :OUTRO");
    ASSERT_EQ(q.Params().Count(), 1);
    EXPECT_EQ(q.Params()[0].Name(), "P");
    EXPECT_EQ(q.ParamPositions(), (std::vector<int>{0, 0}));
    q.ParamByName("p").AsInteger(21);
    // Adding a line reparses the SQL, yet P keeps 21, so S = 21 + 21 = 42.
    q.SQL().Add("WHERE :P > 0");  // the value of P survives a change of the SQL
    q.Open();
    EXPECT_EQ(q.FieldByName("A").AsString(), ":NAO");
    EXPECT_EQ(q.FieldByName("S").AsInteger(), 42);
}

// An unset parameter fails at ExecSQL with its name. ParamByName throws on an unknown name,
// whereas FindParam returns nullptr.
TEST_F(SqlQueryTest, MissingOrUnknownParametersAreClearErrors) {
    TSQLQuery q(c.get());
    q.SQL().SetText("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)");
    q.ParamByName("ID").AsInteger(1);
    try {
        q.ExecSQL();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Nenhum valor para o parâmetro 'NOME'");
    }
    try {
        q.ParamByName("OUTRO");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Parâmetro 'OUTRO' não encontrado");
    }
    EXPECT_EQ(q.Params().FindParam("OUTRO"), nullptr);
    q.ParamByName("NOME").Clear();  // typed null is a value: written as NULL
    q.ParamByName("NOME").SetNull(ftString);
    // ExecSQL returns the number of rows affected, here the single inserted row.
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(Scalar(*c, "SELECT COALESCE(NOME, 'nulo') FROM T"), "nulo");
}

// NUMERIC(15,2) and NUMERIC(18,4) values pass through Decimal. They are compared as text, so
// trailing zeros such as "0.10" must survive too.
TEST_F(SqlQueryTest, NumericColumnsRoundTripExactly) {
    struct Case {
        const char* v152;
        const char* v184;
    } cases[] = {
        {"9999999999999.99", "99999999999999.9999"},  // beyond a double's exact digits
        {"-0.01", "-0.0001"},
        {"0.10", "12345678901234.5678"},
        {"1234567.89", "-99999999999999.9999"},
    };
    TSQLQuery ins(c.get());
    ins.SQL().Add("INSERT INTO T (ID, V152, V184) VALUES (:ID, :A, :B)");
    int id = 0;
    for (const auto& k : cases) {
        ins.ParamByName("ID").AsInteger(++id);
        ins.ParamByName("A").AsBCD(Decimal::Parse(k.v152));
        ins.ParamByName("B").AsBCD(Decimal::Parse(k.v184));
        ins.ExecSQL();
    }
    TSQLQuery q(c.get());
    q.SQL().Add("SELECT V152, V184 FROM T ORDER BY ID");
    q.Open();
    EXPECT_EQ(q.Fields(0).DataType(), ftFMTBcd);
    // For BCD fields, Size is the column's scale: 2 for V152 and 4 for V184.
    EXPECT_EQ(q.Fields(0).Size(), 2);
    EXPECT_EQ(q.Fields(1).Size(), 4);
    for (const auto& k : cases) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields(0).AsBCD().ToString(), k.v152);
        EXPECT_EQ(q.Fields(1).AsBCD().ToString(), k.v184);
        q.Next();
    }
    EXPECT_TRUE(q.Eof());

    // Float and currency parameters are rounded by the column's scale, not truncated.
    c->ExecuteDirect("DELETE FROM T");
    ins.ParamByName("ID").AsInteger(1);
    // 0.1 + 0.2 as a double is slightly above 0.3 and is stored as 0.30. The currency value 2.675
    // is stored as 2.6750 in the scale-4 column.
    ins.ParamByName("A").AsFloat(0.1 + 0.2);
    ins.ParamByName("B").AsCurrency(2.675);
    ins.ExecSQL();
    EXPECT_EQ(Scalar(*c, "SELECT V152 || '|' || V184 FROM T"), "0.30|2.6750");
    TSQLQuery q2(c.get());
    q2.SQL().Add("SELECT V152 FROM T");
    q2.Open();
    EXPECT_EQ(q2.Fields(0).AsString(), "0,30");  // pt-BR text of the platform
    EXPECT_DOUBLE_EQ(q2.Fields(0).AsCurrency(), 0.3);
}

// Text within ISO 8859-1 must round trip, and text outside it must be refused before anything is
// written.
TEST_F(SqlQueryTest, Latin1TextRoundTripsAndOtherCharactersFailClearly) {
    const std::string nome = "Ação çÇ ãé ÿ ÀÉ ª º";
    TSQLQuery ins(c.get());
    ins.SQL().Add("INSERT INTO T (ID, NOME, M) VALUES (1, :NOME, :M)");
    ins.ParamByName("NOME").AsString(nome);
    ins.ParamByName("M").AsString(nome + "\r\n" + nome);
    ins.ExecSQL();
    // One byte per character in the database: ISO 8859-1, not UTF-8 bytes.
    EXPECT_EQ(Scalar(*c, "SELECT OCTET_LENGTH(NOME) FROM T"), std::to_string(Utf8Length(nome)));
    // The literal inside the SQL text is converted too, so the comparison finds the row.
    EXPECT_EQ(Scalar(*c, "SELECT NOME FROM T WHERE NOME = 'Ação çÇ ãé ÿ ÀÉ ª º'"), nome);
    EXPECT_EQ(Scalar(*c, "SELECT M FROM T"), nome + "\r\n" + nome);

    // € is outside ISO 8859-1. The EEncodingError message must name both the parameter and the
    // offending character.
    ins.ParamByName("NOME").AsString("Preço 10€");
    try {
        ins.ExecSQL();
        FAIL() << "a character outside ISO 8859-1 was written";
    } catch (const EEncodingError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("NOME"), std::string::npos) << msg;
        EXPECT_NE(msg.find("€"), std::string::npos) << msg;
    }
    EXPECT_THROW(c->ExecuteDirect("UPDATE T SET NOME = '€'"), EEncodingError);
    // Both refused statements leave the table as it was: one row with the original name.
    EXPECT_EQ(Scalar(*c, "SELECT COUNT(*) FROM T"), "1");
    EXPECT_EQ(Scalar(*c, "SELECT NOME FROM T"), nome);
}

// Writes a 200000-byte blob, an empty blob and a null blob, and reads each back whole.
TEST_F(SqlQueryTest, BlobsAreReadWhole) {
    std::string bytes;
    // Since 7 and 256 share no factor, i * 7 % 256 runs through every byte value, NUL included.
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
    TSQLQuery ins(c.get());
    ins.SQL().Add("INSERT INTO T (ID, B, BIN) VALUES (:ID, :B, :BIN)");
    ins.ParamByName("ID").AsInteger(1);
    ins.ParamByName("B").AsBlob(bytes);
    ins.ParamByName("BIN").AsBlob(std::string("\x00\xff\x80\x01", 4));
    ins.ExecSQL();
    ins.ParamByName("ID").AsInteger(2);
    ins.ParamByName("B").AsBlob("");
    ins.ParamByName("BIN").SetNull();
    ins.ExecSQL();
    ins.ParamByName("ID").AsInteger(3);
    ins.ParamByName("B").SetNull();
    ins.ExecSQL();

    TSQLQuery q(c.get());
    q.SQL().Add("SELECT B, BIN FROM T ORDER BY ID");
    q.Open();
    EXPECT_EQ(q.Fields(0).DataType(), ftBlob);
    // A VARCHAR in CHARACTER SET OCTETS is described as ftVarBytes, not as text.
    EXPECT_EQ(q.Fields(1).DataType(), ftVarBytes);
    EXPECT_EQ(q.Fields(0).AsBytes(), bytes);
    EXPECT_EQ(q.Fields(1).AsBytes(), std::string("\x00\xff\x80\x01", 4));
    q.Next();
    // An empty blob stays distinct from a null one.
    EXPECT_FALSE(q.Fields(0).IsNull());
    EXPECT_EQ(q.Fields(0).AsBytes(), "");
    EXPECT_TRUE(q.Fields(1).IsNull());
    q.Next();
    EXPECT_TRUE(q.Fields(0).IsNull());
}

// The table is empty, so Eof holds at once, yet every field is still described from the
// statement's columns.
TEST_F(SqlQueryTest, FieldsDescribeTheirColumns) {
    TSQLQuery q(c.get());
    q.SQL().Add("SELECT ID, NOME, COD, V152, F, D, H, TS, B, M, L, BIG, S, ID FROM T");
    q.Open();
    EXPECT_TRUE(q.Eof());
    struct Expect {
        const char* name;
        TFieldType type;
        int size;
        bool required;
    } expect[] = {
        {"ID", ftInteger, 0, true},   {"NOME", ftString, 40, false}, {"COD", ftFixedChar, 3, false},
        {"V152", ftFMTBcd, 2, false}, {"F", ftFloat, 0, false},      {"D", ftDate, 0, false},
        {"H", ftTime, 0, false},      {"TS", ftDateTime, 0, false},  {"B", ftBlob, 0, false},
        {"M", ftMemo, 0, false},      {"L", ftBoolean, 0, false},    {"BIG", ftLargeint, 0, false},
        {"S", ftSmallint, 0, false},  {"ID_1", ftInteger, 0, true},
    };
    // The second ID column is renamed ID_1 so that field names stay unique. It keeps NOT NULL as
    // Required.
    ASSERT_EQ(q.FieldCount(), 14);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(expect[i].name);
        EXPECT_EQ(q.Fields(i).FieldName(), expect[i].name);
        EXPECT_EQ(q.Fields(i).DataType(), expect[i].type);
        EXPECT_EQ(q.Fields(i).Size(), expect[i].size);
        EXPECT_EQ(q.Fields(i).Required(), expect[i].required);
    }
    // FieldByName ignores case but returns the column's own spelling; an unknown name throws.
    EXPECT_EQ(q.FieldByName("nome").FieldName(), "NOME");
    EXPECT_THROW(q.FieldByName("NADA"), EDatabaseError);
}

// Stores each type at or near its limits and reads it back, including a timestamp earlier than the
// TDateTime epoch.
TEST_F(SqlQueryTest, TypedValuesRoundTrip) {
    TDateTime d = EncodeDate(2024, 2, 29);
    TDateTime h = EncodeTime(23, 59, 58, 123);
    TDateTime ts = EncodeDateTime(1850, 7, 1, 6, 30, 0);  // before the TDateTime epoch
    TSQLQuery ins(c.get());
    ins.SQL().Add(
        "INSERT INTO T (ID, F, D, H, TS, L, BIG, S, COD) "
        "VALUES (:ID, :F, :D, :H, :TS, :L, :BIG, :S, :COD)");
    // -2147483647 - 1 gives the smallest 32-bit integer without writing 2147483648, which does not
    // fit in an int literal.
    ins.ParamByName("ID").AsInteger(-2147483647 - 1);
    ins.ParamByName("F").AsFloat(-1.5e-300);
    ins.ParamByName("D").AsDate(d);
    ins.ParamByName("H").AsTime(h);
    ins.ParamByName("TS").AsDateTime(ts);
    ins.ParamByName("L").AsBoolean(true);
    ins.ParamByName("BIG").AsLargeInt(9223372036854775807LL);
    ins.ParamByName("S").AsString("-32768");  // converted by the database
    ins.ParamByName("COD").AsString("ab");
    ins.ExecSQL();

    TSQLQuery q(c.get());
    q.SQL().Add("SELECT ID, F, D, H, TS, L, BIG, S, COD FROM T");
    q.Open();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), -2147483647 - 1);
    EXPECT_EQ(q.FieldByName("F").AsFloat(), -1.5e-300);
    EXPECT_EQ(q.FieldByName("D").AsDateTime(), d);
    EXPECT_NEAR(q.FieldByName("H").AsDateTime(), h, 1e-9);
    EXPECT_NEAR(q.FieldByName("TS").AsDateTime(), ts, 1e-9);
    EXPECT_EQ(q.FieldByName("TS").AsString(), "01/07/1850 06:30:00");
    EXPECT_EQ(q.FieldByName("D").AsString(), "29/02/2024");
    EXPECT_TRUE(q.FieldByName("L").AsBoolean());
    EXPECT_EQ(q.FieldByName("BIG").AsLargeInt(), 9223372036854775807LL);
    // The BIGINT maximum does not fit in AsInteger's range, so reading it that way fails with
    // EConvertError.
    EXPECT_THROW(q.FieldByName("BIG").AsInteger(), EConvertError);
    EXPECT_EQ(q.FieldByName("S").AsInteger(), -32768);
    EXPECT_EQ(q.FieldByName("COD").AsString(), "ab ");  // CHAR keeps its padding
    EXPECT_THROW(q.FieldByName("COD").AsInteger(), EConvertError);
    // Asking a date for a Boolean raises EDatabaseError, not the EConvertError thrown for failed
    // number conversions.
    EXPECT_THROW(q.FieldByName("D").AsBoolean(), EDatabaseError);
}

TEST_F(SqlQueryTest, RowsComeOnDemandAndCommandsCountTheirRows) {
    TSQLQuery ins(c.get());
    ins.SQL().Add("INSERT INTO T (ID) VALUES (:ID)");
    for (int i = 1; i <= 5; ++i) {
        ins.ParamByName("ID").AsInteger(i);
        EXPECT_EQ(ins.ExecSQL(), 1);
    }
    TSQLQuery upd(c.get());
    upd.SQL().Add("UPDATE T SET S = 1 WHERE ID > 2");
    // Rows with ID 3, 4 and 5 match, so both the return value and RowsAffected are 3.
    EXPECT_EQ(upd.ExecSQL(), 3);
    EXPECT_EQ(upd.RowsAffected(), 3);

    TSQLQuery q(c.get());
    q.SQL().Add("SELECT ID FROM T ORDER BY ID");
    int sum = 0, rows = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        sum += q.Fields(0).AsInteger();
        ++rows;
    }
    EXPECT_EQ(rows, 5);
    // Rows are fetched one by one until Eof: IDs 1 to 5, whose sum is 15.
    EXPECT_EQ(sum, 15);
    EXPECT_TRUE(q.Fields(0).IsNull());  // past the end

    TSQLQuery bad(c.get());
    bad.SQL().Add("DELETE FROM T");
    // Open requires a statement that returns rows, so a DELETE is refused. The next error must
    // name the missing table.
    EXPECT_THROW(bad.Open(), EDatabaseError);
    bad.SQL().SetText("SELECT * FROM NAO_EXISTE");
    try {
        bad.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NAO_EXISTE"), std::string::npos) << e.what();
    }
}

// EXECUTE PROCEDURE opened as a query yields its outputs as exactly one row: S = 2 + 0.25 = 2.25.
TEST_F(SqlQueryTest, ProcedureOutputsReadAsOneRow) {
    c->ExecuteDirect(
        "CREATE PROCEDURE SOMA (A INTEGER, B NUMERIC(15,2)) "
        "RETURNS (S NUMERIC(15,2), T VARCHAR(10)) AS BEGIN S = A + B; T = 'ok'; END");
    TSQLQuery q(c.get());
    q.SQL().Add("EXECUTE PROCEDURE SOMA(:A, :B)");
    q.ParamByName("A").AsInteger(2);
    q.ParamByName("B").AsBCD(Decimal::Parse("0.25"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("S").AsBCD().ToString(), "2.25");
    EXPECT_EQ(q.FieldByName("T").AsString(), "ok");
    q.Next();
    EXPECT_TRUE(q.Eof());
    // Run as a command, the procedure call reports no affected rows.
    EXPECT_EQ(q.ExecSQL(), 0);
}

// A TParam without a query formats its value as the platform's text: comma decimals, dd/mm/yyyy
// dates and "False". A cleared value gives "". Note that 0.1 + 0.2 shows as "0,3", its shortest
// form.
TEST(ParamTest, ValuesAsTextFollowThePlatform) {
    TParam p("P");
    struct Case {
        std::function<void()> set;
        const char* text;
    } cases[] = {
        {[&] { p.AsInteger(-12); }, "-12"},
        {[&] { p.AsFloat(1.5); }, "1,5"},
        {[&] { p.AsFloat(0.1 + 0.2); }, "0,3"},
        {[&] { p.AsCurrency(2.675); }, "2,675"},
        {[&] { p.AsBCD(Decimal::Parse("10.50")); }, "10,50"},
        {[&] { p.AsDate(EncodeDate(2024, 1, 5)); }, "05/01/2024"},
        {[&] { p.AsDateTime(EncodeDateTime(2024, 1, 5, 13, 4, 5)); }, "05/01/2024 13:04:05"},
        {[&] { p.AsTime(EncodeTime(7, 0, 9)); }, "07:00:09"},
        {[&] { p.AsBoolean(false); }, "False"},
        {[&] { p.AsString("Olá"); }, "Olá"},
        {[&] { p.Clear(); }, ""},
    };
    for (auto& c : cases) {
        c.set();
        EXPECT_EQ(p.AsString(), c.text);
    }
}

// Parse accepts either a comma or a point, and ToString prints a point unless another separator is
// passed. Decimal(5, 3) means 5 × 10^-3, that is, 0.005.
TEST(DecimalTest, ParsesPrintsRescalesAndCompares) {
    EXPECT_EQ(Decimal::Parse("-1234,5").ToString(), "-1234.5");
    EXPECT_EQ(Decimal::Parse("0.05").ToString(','), "0,05");
    EXPECT_EQ(Decimal(5, 3).ToString(), "0.005");
    // Rounding half away from zero takes 2.345 to 2.35 and -2.345 to -2.35.
    EXPECT_EQ(Decimal::Parse("2.345").Rescale(2).ToString(), "2.35");  // half away from zero
    EXPECT_EQ(Decimal::Parse("-2.345").Rescale(2).ToString(), "-2.35");
    // The double nearest 1.005 lies just below it, yet the result rounds up to 1.01.
    EXPECT_EQ(Decimal::FromDouble(1.005, 2).ToString(), "1.01");  // by its shortest text
    EXPECT_EQ(Decimal::Parse("1.50"), Decimal::Parse("1.5"));
    EXPECT_LT(Decimal::Parse("-0.1"), Decimal(0, 0));
    EXPECT_THROW(Decimal::Parse("1.2.3"), EConvertError);
    EXPECT_THROW(Decimal::Parse("99999999999999999999"), EConvertError);
    // This value parses at scale 1, but scale 4 would need three more digits than it can hold.
    // Rescale therefore throws ERangeError, while the oversized Parse above throws EConvertError.
    EXPECT_THROW(Decimal::Parse("922337203685477580.7").Rescale(4), ERangeError);
}

}  // namespace
}  // namespace qv

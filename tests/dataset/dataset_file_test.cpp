// The dataset file: every kind of value survives a save and a load, the document is the one
// dataset_file.h describes, and a damaged document is refused with the file's name.
#include "dataset/dataset_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dataset/client_dataset.h"
#include "platform/datetime.h"
#include "platform/exception.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Saves a dataset holding one field of each supported type and a second, mostly empty record,
// checks the JSON text that was written, then loads it into a new dataset and reads every value
// back.
TEST(DataSetFile, EveryKindOfValueSurvivesAndTheDocumentIsTheDescribedOne) {
    test::TempDir dir;
    const std::string arquivo = dir.file("d.json");
    TClientDataSet c;
    c.FieldDefs().Add("I", ftInteger, 0, true);
    c.FieldDefs().Add("G", ftLargeint);
    c.FieldDefs().Add("B", ftBoolean);
    c.FieldDefs().Add("F", ftFloat);
    // The size given to the BCD field acts as its scale: four decimals, so the value below is
    // written as "-1234.5678" and comes back as Decimal(-12345678, 4).
    c.FieldDefs().Add("N", ftFMTBcd, 4);
    c.FieldDefs().Add("D", ftDate);
    c.FieldDefs().Add("H", ftTime);
    c.FieldDefs().Add("DH", ftDateTime);
    c.FieldDefs().Add("S", ftString, 30);
    c.FieldDefs().Add("M", ftMemo);
    c.FieldDefs().Add("BIN", ftBlob);
    c.CreateDataSet();
    c.AddIndex("IX", "S;I", ixDescending | ixCaseInsensitive, "", "S");
    // The expected text reads 06:00 on 29 December. So for a value below day 0, the fractional
    // part is written as a time counted from the start of that day, not subtracted from it.
    const TDateTime antigo = EncodeDate(1899, 12, 29) - EncodeTime(6, 0, 0);  // before day 0
    c.Append();
    c.FieldByName("I").SetAsInteger(-7);
    c.FieldByName("G").SetAsLargeInt(9000000000LL);
    c.FieldByName("B").SetAsBoolean(true);
    c.FieldByName("F").SetAsFloat(0.1);
    // The input uses the platform's comma, but the document stores the number as text with a
    // point.
    c.FieldByName("N").SetAsString("-1234,5678");
    c.FieldByName("D").SetAsDateTime(EncodeDate(2024, 2, 29));
    // The milliseconds are kept in the file ("23:59:58.999"), while AsString after the reload
    // shows only "23:59:58".
    c.FieldByName("H").SetAsDateTime(EncodeTime(23, 59, 58, 999));
    c.FieldByName("DH").SetAsDateTime(antigo);
    c.FieldByName("S").SetAsString("ação \"aspas\"\n");
    c.FieldByName("M").SetAsString(std::string(5000, 'x'));
    // The explicit length keeps the leading NUL byte, and the high bytes test that the blob is
    // stored byte for byte.
    c.FieldByName("BIN").SetAsString(std::string("\x00\xff\x80\x01", 4));
    c.Post();
    c.Append();
    c.FieldByName("I").SetAsInteger(8);
    c.Post();
    c.SaveToFile(arquivo);

    // Each record in "registros" is an array of values in field-definition order, not an object
    // keyed by field name.
    nlohmann::json doc = nlohmann::json::parse(test::ReadFile(arquivo));
    EXPECT_EQ(doc["registros"][0],
              nlohmann::json::parse(R"([-7, 9000000000, true, 0.1, "-1234.5678", "2024-02-29",
                 "23:59:58.999", "1899-12-29T06:00:00.000", "ação \"aspas\"\n", ")" +
                                    std::string(5000, 'x') + R"(", "AP+AAQ=="])"));
    EXPECT_EQ(doc["registros"][1][1], nullptr);
    EXPECT_EQ(doc["indices"][0], nlohmann::json::parse(R"({"nome":"IX","campos":"S;I",
                 "opcoes":["ixDescending","ixCaseInsensitive"],"camposDescendentes":"",
                 "camposSemCaixa":"S"})"));

    TClientDataSet d;
    d.SetIndexName("IX");  // the loaded definitions bring it
    d.LoadFromFile(arquivo);
    ASSERT_EQ(d.RecordCount(), 2);
    EXPECT_EQ(d.IndexName(), "IX");
    // Clearing the index makes First land on the record appended first, as the checks that follow
    // expect.
    d.SetIndexName("");
    d.First();
    EXPECT_EQ(d.FieldByName("I").AsInteger(), -7);
    EXPECT_TRUE(d.FieldByName("I").Required());
    EXPECT_EQ(d.FieldByName("G").AsLargeInt(), 9000000000LL);
    EXPECT_TRUE(d.FieldByName("B").AsBoolean());
    // Exact equality: the double 0.1 is written with enough digits to be read back to the same
    // value.
    EXPECT_EQ(d.FieldByName("F").AsFloat(), 0.1);
    EXPECT_EQ(d.FieldByName("N").AsBCD(), Decimal(-12345678, 4));
    EXPECT_EQ(d.FieldByName("D").AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(d.FieldByName("H").AsString(), "23:59:58");
    EXPECT_NEAR(d.FieldByName("DH").AsDateTime(), antigo, 1e-9);
    EXPECT_EQ(d.FieldByName("S").AsString(), "ação \"aspas\"\n");
    EXPECT_EQ(d.FieldByName("M").AsString().size(), 5000u);
    EXPECT_EQ(d.FieldByName("BIN").AsString(), std::string("\x00\xff\x80\x01", 4));
    d.Next();
    EXPECT_TRUE(d.FieldByName("G").IsNull());
    EXPECT_EQ(d.FieldByName("N").DataType(), ftFMTBcd);
    EXPECT_EQ(d.FieldByName("S").Size(), 30);
}

// Each broken document must raise EDatabaseError. The message names the file and the specific
// fault, and the dataset stays closed afterwards.
TEST(DataSetFile, DamagedDocumentsAreRefusedNamingTheFile) {
    test::TempDir dir;
    const std::string arquivo = dir.file("ruim.json");
    // Each case pairs a document's text with a fragment that the error message must contain.
    struct Caso {
        const char* texto;
        const char* erro;
    } casos[] = {
        {"isto não é JSON", "não é um documento JSON"},
        {R"({"formato":"outro","versao":1})", "formato diferente"},
        {R"({"formato":"quorvane-clientdataset","versao":2})", "versão não suportada"},
        {R"({"formato":"quorvane-clientdataset","versao":1,"campos":[]})", "nenhum campo"},
        {R"({"formato":"quorvane-clientdataset","versao":1,
            "campos":[{"nome":"A","tipo":"ftNada"}],"registros":[]})",
         "campo 'A' com tipo inválido"},
        {R"({"formato":"quorvane-clientdataset","versao":1,
            "campos":[{"nome":"A","tipo":"ftDate"}],"registros":[["31/12/2024"]]})",
         "valor inválido para o campo 'A' no registro 1"},
        {R"({"formato":"quorvane-clientdataset","versao":1,
            "campos":[{"nome":"A","tipo":"ftInteger"},{"nome":"B","tipo":"ftString"}],
            "registros":[[1,"x"],[2]]})",
         "o registro 2 não tem 2 valores"},
    };
    // Every case rewrites the same file and loads it into a fresh dataset. Records are numbered
    // from 1 in the messages: in the last case, the second array, [2], is short by one value,
    // hence "registro 2".
    for (const Caso& k : casos) {
        test::WriteFile(arquivo, k.texto);
        TClientDataSet d;
        try {
            d.LoadFromFile(arquivo);
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
            ADD_FAILURE() << "aceitou: " << k.texto;
        } catch (const EDatabaseError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("ruim.json"), std::string::npos) << m;
            EXPECT_NE(m.find(k.erro), std::string::npos) << m;
        }
        EXPECT_FALSE(d.Active());
    }
    TClientDataSet d;
    // A missing file is an I/O failure (EInOutError), not a document error.
    EXPECT_THROW(d.LoadFromFile(dir.file("nao_existe.json")), EInOutError);
    EXPECT_THROW(d.SaveToFile(arquivo), EDatabaseError);  // closed: nothing to save
}

}  // namespace
}  // namespace qv

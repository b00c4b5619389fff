// Scripts calling the file, text, rounding and message routines through the script host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "routines/rotinas_padrao_pascal.h"
#include "routines/rotinas_script.h"
#include "scripthost/compilador_dados.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

using test::RodarPA;
using test::Trocar;

bool Contem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

TEST(RotinasScript, FileRoutines) {
    test::TempDir dir;
    const std::string d = dir.path().string();
    auto r = RodarPA(Trocar(R"(
var L: TStringList; D: string;
begin
  D := '%DIR%';
  ArquivoGerar(D + '\a.txt', 'Ação');
  ArquivoCopiar(D + '\a.txt', D + '\b.txt');
  ArquivoMover(D + '\b.txt', D + '\c.txt');
  WriteLn(ArquivoValidarExiste(D + '\b.txt', FALSE), ' ', ArquivoValidarExiste(D + '\c.txt', FALSE));
  WriteLn(ArquivoValidarAberto(D + '\c.txt'), ' ', DiretorioValidarExiste(D + '\c.txt'));
  L := TStringList.Create;
  L.Add(D + '\a.txt');
  L.Add(D + '\c.txt');
  ArquivoCompactar(D + '\x.zip', L);
  L.Free;
  ArquivoDeletar(D + '\a.txt');
  ArquivoGerar(D + '\d.txt', '');
  WriteLn(ArquivoValidarExiste(D + '\d.txt', TRUE), ' ', ArquivoValidarExiste(D + '\d.txt', FALSE),
    ' ', ArquivoValidarExiste(D + '\a.txt', FALSE));
  WriteLn(ArquivoExtrairNome('C:\dados\arq.txt'), '|', ArquivoExtrairCaminho('C:\dados\arq.txt'),
    '|', ArquivoExtrairExtensao('x.tar.gz'));
  ArquivoAbrir(D + '\x.zip', TRUE);
  ReproduzirSom(D + '\nada.wav');
  try
    ArquivoMover(D + '\nada.txt', D + '\y.txt');
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.)",
                            "%DIR%", d));
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_TRUE(Contem(r.saida,
                       "FALSE TRUE\n"
                       "FALSE TRUE\n"
                       "TRUE FALSE FALSE\n"
                       "arq.txt|C:\\dados|.gz\n"
                       "Erro desconhecido.\r\n\r\nCamada: Utils\r\n"
                       "Evento: TQor_Rotinas_Arquivo.ArquivoCopiar\r\nErro: "))
        << r.saida;
    EXPECT_EQ(test::ReadFile(d + "/c.txt"), "A\xE7\xE3o\r\n");  // Windows-1252, CR LF
    const std::string lista = d + "/lista.txt";
    ASSERT_EQ(std::system(("unzip -Z1 '" + d + "/x.zip' > '" + lista + "'").c_str()), 0);
    EXPECT_EQ(test::ReadFile(lista), "a.txt\nc.txt\n");
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_TRUE(Contem(r.log[0], d)) << r.log[0];
}

TEST(RotinasScript, TextRoutinesTakeEnumerationsByOrdinalOrName) {
    auto r = RodarPA(R"(
var L: TStringList; Data: TDateTime;
begin
  Data := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  WriteLn(CaracterFormatarCampoData(Data, tpAAAAMMDDHHMMSS, ''));
  WriteLn(CaracterFormatarCampoData(Data, 0, '/'));
  WriteLn(CaracterFormatarCampoData(Data, 'tpUTCsemGMT', ''));
  WriteLn('[', CaracterFormatarCampoData(Data, 9, '/'), ']');
  WriteLn(CaracterFormatarValor(1234.565, 2, tmValor, TRUE));
  WriteLn(Ord(tpDate));
  WriteLn(CaracterFormatarValor(0, 2, 4, FALSE), '|', CaracterFormatarValor(5, 2, 9, TRUE), '|');
  WriteLn(CaracterPreencherString('42', 5, tpZero, taDireita, FALSE));
  WriteLn(CaracterPreencherString('ab', 7, 'tpHifen', 'taCentro', FALSE));
  WriteLn(CaracterFormatarString('Ação nº 5/2024', 0, FALSE, TRUE, tfNormal));
  WriteLn(CaracterValorPorExtenso(1001.5));
  WriteLn(CaracterSubstituirString('Casa CASA casa', 'casa', 'lar'));
  L := QuebrarTexto('a; b ;c', ';');
  WriteLn(L.Count, L[0], L[1], L[2]);
  L.Free;
  WriteLn(Length(CaracterEnter), Ord(CaracterTab[1]));
end.)");
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida,
              "20240305140709\n"
              "05/03/2024\n"
              "2024-03-05T14:07:09\n"
              "[]\n"
              "1.234,57\n"
              "3\n"
              "0||\n"
              "00042\n"
              "--ab---\n"
              "Acao n 52024\n"
              "UM MIL, UM REAIS E CINQUENTA CENTAVOS\n"
              "lar lar lar\n"
              "3abc\n"
              "29\n");
}

TEST(RotinasScript, DatasetsBuiltByTheScript) {
    auto r = RodarPA(R"(
var D, G: TClientDataSet;
procedure Linha(L: string);
begin
  D.Append; D.FieldByName('LETRA').AsString := L; D.Post;
end;
begin
  D := CDSCriar;
  D.FieldDefs.Add('QUANDO', ftDate, 0, FALSE);
  D.FieldDefs.Add('LETRA', ftString, 5, FALSE);
  D.CreateDataSet;
  Linha('A'); Linha('B'); Linha('A');
  CDSAplicarValorCampo(D, 'QUANDO', '31/12/2024', 'LETRA = ''A''');
  D.First;
  WriteLn(FormatDateTime('yyyy-mm-dd', D.FieldByName('QUANDO').AsDateTime), ' ',
    D.FieldByName('QUANDO').IsNull);
  D.Next;
  WriteLn(D.FieldByName('QUANDO').IsNull);
  G := CDSDistinct(D, 'LETRA', '');
  G.First;
  while not G.Eof do
  begin
    WriteLn(G.FieldByName('OCORRENCIAS').AsInteger, ' ', G.FieldByName('LETRA').AsString);
    G.Next;
  end;
  G.Free;
  WriteLn(CDSLocalizarRegistro(D, 'LETRA', 'b'), ' ', CDSLocalizarRegistro(D, 'LETRA', 'B'));
  D.Free;
end.)");
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida, "2024-12-31 FALSE\nTRUE\n2 A\n1 B\nFALSE TRUE\n");
}

TEST(RotinasScript, RoundingKeepsEveryDecimalOfADouble) {
    auto r = RodarPA(R"(
begin
  WriteLn(FloatToStr(ArredondarPadraoInternacional(2.675, 2)));
  WriteLn(FloatToStr(ArredondarPadraoInternacional(1.23456789, 6)));
  WriteLn(FloatToStr(ArredondarValorPorcento(300, 100, 2)), ' ',
    FloatToStr(ArredondarPercentualRepresentacao(300, 100, 2)));
  WriteLn(FloatToStr(ArredondarValorPercentual(19.99, 7, 2)), ' ',
    FloatToStr(ArredondarValorPorcento(0, 5, 2)));
end.)");
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida, "2,67\n1,234568\n33,33 66,67\n1,4 0\n");
}

TEST(RotinasScript, EachKindOfScriptGetsItsOwnRoutines) {
    // Report-only routines (amount in words of the math class, zero padding) do not compile
    // in an autonomous program; in a report script they run, and the PA-only ones are absent.
    for (const char* fonte : {"begin WriteLn(ValorPorExtenso(1)); end.",
                              "begin WriteLn(PreencherZeroEsquerda('1', 3, FALSE)); end."}) {
        auto r = RodarPA(fonte);
        EXPECT_FALSE(r.compilou) << fonte;
    }
    auto r = test::RodarRelatorio(R"(
begin
  WriteLn(ValorPorExtenso(2.5));
  WriteLn(PreencherZeroEsquerda(' 42 ', 5, FALSE), ' ', PreencherZeroDireita('42', 5, FALSE));
  WriteLn(PreencherZeroEsquerda('123456', 3, TRUE));
end.)");
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida, "DOIS REAIS E CINQUENTA CENTAVOS\n00042 42000\n123\n");
    EXPECT_FALSE(test::RodarRelatorio("begin WriteLn(CaracterEnter); end.").compilou);
}

TEST(RotinasScript, RoutineErrorsCarryTheirEvent) {
    // An amount beyond the range written in words.
    auto r = RodarPA("begin WriteLn(CaracterValorPorExtenso(1E15)); end.");
    EXPECT_TRUE(Contem(r.erro, "Evento: TQor_Rotinas_Texto.CaracterValorPorExtenso\r\n")) << r.erro;
}

TEST(RotinasScript, MessagesGoToTheLogAndQuestionsTakeTheDefaultButton) {
    auto r = RodarPA(R"(
begin
  MostrarMensagem('Olá');
  if MostrarMensagemConfirmacao('Continuar?', 6) = rcSim then WriteLn('sim');
  WriteLn(MostrarMensagemConfirmacao('Apagar?', 7));
  SubirExcecao('ignorada', nil);
end.)");
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida, "sim\n0\n");
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"Informação: Olá",
                                        "Informação: Continuar? [Sim/Não] Resposta automática: Sim",
                                        "Informação: Apagar? [Sim/Não] Resposta automática: Não"}));
}

TEST(RotinasPadraoPascal, SubirExcecaoMarksTheOutputAndKeepsTheLastMessage) {
    TQor_CompiladorOutput saida;
    TQor_Rotinas_PadraoPascal rotinas;
    rotinas.SubirExcecao("primeira", &saida);
    rotinas.SubirExcecao("segunda", &saida);
    EXPECT_FALSE(saida.ExecucaoSucesso());
    EXPECT_EQ(saida.MensagemExcecao(), "segunda");
}

}  // namespace
}  // namespace qv

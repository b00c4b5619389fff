#include <gtest/gtest.h>

#include "data/generic_layers.h"

namespace qv {
namespace {

class TQor_ExemploDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_ExemploDAO)
    int Falhar() const {
        return Guard("BuscaQuery", [&]() -> int { throw EDatabaseError("tabela desconhecida"); });
    }
};

class TQor_ExemploBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_ExemploBO)
    int Buscar() const {
        return Guard("Buscar", [&] { return dao.Falhar(); });
    }
    TQor_ExemploDAO dao;
};

TEST(LayerObject, MessageNamesInnermostLayerAndPassesThroughOuterOnes) {
    TQor_ExemploBO bo;
    try {
        bo.Buscar();
        FAIL();
    } catch (const TQor_ExceptionCompilador& e) {
        EXPECT_STREQ(e.what(),
                     "Erro desconhecido.\r\n\r\nCamada: DAO\r\nEvento: TQor_ExemploDAO.BuscaQuery"
                     "\r\nErro: tabela desconhecida");
        EXPECT_STREQ(e.ClassName(), "TQor_ExceptionCompilador");
    }
}

TEST(LayerObject, OwnErrorsKeepTheirTextCharacterForCharacter) {
    TQor_ExemploBO bo;
    const std::string texto = "Classe não encontrada: TQor_XFirebirdDAO.";
    try {
        bo.Guard("Buscar", [&] { throw TQor_ExceptionCompilador(texto); });
        FAIL();
    } catch (const TQor_ExceptionCompilador& e) { EXPECT_EQ(e.what(), texto); }
}

TEST(LayerObject, InterfaceReportsUtilsLayer) {
    class TQor_Painel : public TQor_GenericInterface{public : QV_CLASS_NAME(TQor_Painel)} painel;
    try {
        painel.GerarExcecao(EConvertError("x"), "Carregar");
        FAIL() << "GerarExcecao returned without raising";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Camada: Utils\r\nEvento: TQor_Painel.Carregar"),
                  std::string::npos);
    }
}

TEST(LayerObject, ExceptionsOutsideTheFamilyPassUnchanged) {
    TQor_ExemploBO bo;
    EXPECT_THROW(bo.Guard("X", [] { throw std::logic_error("fora"); }), std::logic_error);
}

}  // namespace
}  // namespace qv

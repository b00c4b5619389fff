// Carregar: a record filled from the current row of a dataset, field by field, into the
// property of the same name (without regard to case).
#include <algorithm>

#include "data/generic_layers.h"
#include "dataset/client_dataset.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {
namespace {

void Gravar(TQor_GenericDTO& dto, const TPropriedadeDTO& p, TDataSetField& campo) {
    switch (p.Tipo) {
        case TTipoPropriedade::Inteiro: p.GravarInteiro(dto, campo.AsInteger()); return;
        case TTipoPropriedade::Texto: p.GravarTexto(dto, campo.AsString()); return;
        case TTipoPropriedade::Enumerado: {
            int32_t ordinal = campo.AsInteger();
            if (ordinal < 0 || ordinal >= static_cast<int32_t>(p.Elementos.size()))
                throw ERangeError(std::to_string(ordinal) + " não é um valor do tipo " +
                                  p.NomeTipo);
            p.GravarInteiro(dto, ordinal);
            return;
        }
        case TTipoPropriedade::Real: {
            std::string tipo = UpperCase(Trim(p.NomeTipo));
            bool data = tipo == "TDATE" || tipo == "TDATETIME" || tipo == "TTIME";
            p.GravarReal(dto, data ? campo.AsDateTime() : campo.AsFloat());
            return;
        }
        case TTipoPropriedade::Stream: {
            std::string* buffer = p.Stream(dto);
            buffer->clear();
            if (!campo.IsNull()) *buffer = campo.AsString();  // blob bytes as stored
            return;
        }
        case TTipoPropriedade::Outro: return;
    }
}

}  // namespace

TTabelaPropriedades Estender(const TTabelaPropriedades& base,
                             std::initializer_list<TPropriedadeDTO> proprias) {
    TTabelaPropriedades t = base;
    t.insert(t.end(), proprias.begin(), proprias.end());
    return t;
}

const TTabelaPropriedades& TQor_GenericDTO::Propriedades() const {
    static const TTabelaPropriedades tabela = {
        NaoPermiteLimpar(PropriedadeTexto("Nome", &TQor_GenericDTO::SetNome)),
        PropriedadeInteiro("Seq_Count", &TQor_GenericDTO::SetSeq_Count),
        PropriedadeInteiro("CdEmpresa_Fisica", &TQor_GenericDTO::SetCdEmpresa_Fisica),
        NaoPermiteLimpar(PropriedadeTexto("NomeTabela", &TQor_GenericDTO::SetNomeTabela)),
    };
    return tabela;
}

bool TQor_GenericDTO::VerificarPropriedadeEditavel(const TPropriedadeDTO& Propriedade) const {
    return Propriedade.Gravavel() && !Propriedade.NaoPermiteLimpar;
}

void TQor_GenericDTO::Carregar(TClientDataSet* DataSet) {
    Guard("Carregar", [&] {
        if (!DataSet || !DataSet->Active()) return;
        const TTabelaPropriedades& tabela = Propriedades();
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            TDataSetField& campo = DataSet->Fields()[i];
            auto p = std::find_if(tabela.begin(), tabela.end(), [&](const TPropriedadeDTO& x) {
                return SameText(x.Nome, campo.FieldName());
            });
            if (p == tabela.end() || !VerificarPropriedadeEditavel(*p)) continue;
            Gravar(*this, *p, campo);
        }
    });
}

}  // namespace qv

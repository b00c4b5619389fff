#pragma once
// The layer base classes. Records (DTO) carry data, DAOs hold SQL, BOs combine calls, Utils
// are stateless helpers created for a call, Interface objects are shared through
// reference-counted handles (std::shared_ptr here) and report their layer as "Utils".
#include <memory>
#include <string>

#include "data/dto_propriedades.h"
#include "data/layer_object.h"
#include "db/sql_connection.h"
#include "db/sql_query.h"

namespace qv {

class TClientDataSet;

class TQor_GenericDTO : public TQor_LayerObject {
public:
    const char* ClassName() const override { return "TQor_GenericDTO"; }
    const char* LayerName() const override { return "DTO"; }

    const std::string& Nome() const { return FNome; }
    void SetNome(const std::string& v) { FNome = v; }
    int Seq_Count() const { return FSeq_Count; }
    void SetSeq_Count(int v) { FSeq_Count = v; }
    int CdEmpresa_Fisica() const { return FCdEmpresa_Fisica; }
    void SetCdEmpresa_Fisica(int v) { FCdEmpresa_Fisica = v; }
    const std::string& NomeTabela() const { return FNomeTabela; }
    void SetNomeTabela(const std::string& v) { FNomeTabela = v; }

    // Fills the record from the dataset's current row: each field goes to the writable
    // property of the same name (without regard to case). Nothing happens for a closed or
    // missing dataset. Errors leave as the layered exception of event "Carregar".
    void Carregar(TClientDataSet* DataSet);
    // True when the property can be written and does not carry TNaoPermiteLimpar.
    bool VerificarPropriedadeEditavel(const TPropriedadeDTO& Propriedade) const;
    // The published properties (Nome, Seq_Count, CdEmpresa_Fisica, NomeTabela here); every
    // record class extends its base's table (see data/dto_propriedades.h).
    virtual const TTabelaPropriedades& Propriedades() const;

protected:
    std::string FNome;
    int FCdEmpresa_Fisica = 0;
    int FSeq_Count = 0;
    std::string FNomeTabela;
};

class TQor_GenericDAO : public TQor_LayerObject {
public:
    const char* ClassName() const override { return "TQor_GenericDAO"; }
    const char* LayerName() const override { return "DAO"; }

    TSQLConnection* Connection() const { return FConnection; }
    void SetConnection(TSQLConnection* c) { FConnection = c; }

    // A new query on this object's connection; the caller owns it.
    std::unique_ptr<TSQLQuery> PrepararQuery() const {
        return std::make_unique<TSQLQuery>(FConnection);
    }

protected:
    TSQLConnection* FConnection = nullptr;  // not owned
};

class TQor_GenericBO : public TQor_LayerObject {
public:
    const char* ClassName() const override { return "TQor_GenericBO"; }
    const char* LayerName() const override { return "BO"; }
};

class TQor_GenericUtils : public TQor_LayerObject {
public:
    const char* ClassName() const override { return "TQor_GenericUtils"; }
    const char* LayerName() const override { return "Utils"; }
};

class TQor_GenericInterface : public TQor_LayerObject {
public:
    const char* ClassName() const override { return "TQor_GenericInterface"; }
    const char* LayerName() const override { return "Utils"; }
};

}  // namespace qv

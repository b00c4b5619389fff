#include "service/controle.h"

#include <cstdio>
#include <map>

#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "platform/format.h"
#include "service/agenda_texto.h"
#include "service/arquivo_memoria.h"
#include "service/validacao_agenda.h"

namespace qv {
namespace {

bool TemHistorico(TSQLConnection& c) {
    TSQLQuery q(&c);
    q.SQL().Add(
        "SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
        "('QOR_SERVICO_EXECUCAO', 'QOR_SERVICO_INSTANCIA')");
    q.Open();
    return q.FieldByName("N").AsInteger() == 2;
}

std::vector<TAgendaLida> LerAgendas(TSQLConnection& c, int pk) {
    TSQLQuery q(&c);
    q.SQL().Add(
        "SELECT PKPONTOENTRADA_AGENDA, TIPO, MES, DIA, DIASEMANA, HORA, MINUTO FROM "
        "QOR_PONTOENTRADA_AGENDA WHERE FKPONTOENTRADA = :PK AND STATUS = 'A' ORDER BY "
        "PKPONTOENTRADA_AGENDA");
    q.ParamByName("PK").AsInteger(pk);
    std::vector<TAgendaLida> agendas;
    for (q.Open(); !q.Eof(); q.Next())
        agendas.push_back({q.FieldByName("PKPONTOENTRADA_AGENDA").AsInteger(),
                           q.FieldByName("TIPO").AsInteger(), q.FieldByName("MES").AsString(),
                           q.FieldByName("DIA").AsString(), q.FieldByName("DIASEMANA").AsString(),
                           q.FieldByName("HORA").AsString(), q.FieldByName("MINUTO").AsString()});
    return agendas;
}

std::vector<TProgramaCadastrado> LerProgramas(TSQLConnection& c, const std::string& filtro,
                                              const std::string& codigo) {
    std::vector<TProgramaCadastrado> programas;
    {
        TSQLQuery q(&c);
        q.SQL().Add(
            "SELECT PKPONTOENTRADA, CDPONTOENTRADA, CDPONTOENTRADA || ' - ' || DSPONTOENTRADA AS "
            "NOME, CODIGO_FONTE, STATUS FROM QOR_PONTOENTRADA WHERE TPPONTOENTRADA = 1 AND " +
            filtro + " ORDER BY CDPONTOENTRADA");
        if (TParam* p = q.Params().FindParam("CODIGO")) p->AsString(codigo);
        for (q.Open(); !q.Eof(); q.Next())
            programas.push_back({q.FieldByName("PKPONTOENTRADA").AsInteger(),
                                 q.FieldByName("CDPONTOENTRADA").AsString(),
                                 q.FieldByName("NOME").AsString(),
                                 q.FieldByName("CODIGO_FONTE").AsString(),
                                 q.FieldByName("STATUS").AsString(),
                                 {}});
    }
    for (TProgramaCadastrado& p : programas) p.Agendas = LerAgendas(c, p.Pk);
    return programas;
}

TExecucaoRegistrada LerExecucao(TSQLQuery& q) {
    TExecucaoRegistrada e;
    e.Pk = q.FieldByName("PKEXECUCAO").AsLargeInt();
    e.Codigo = q.FieldByName("CDPONTOENTRADA").AsString();
    e.Nome = q.FieldByName("NOME").IsNull() ? e.Codigo : q.FieldByName("NOME").AsString();
    e.PkAgenda = q.FieldByName("FKPONTOENTRADA_AGENDA").IsNull()
                     ? 0
                     : q.FieldByName("FKPONTOENTRADA_AGENDA").AsInteger();
    e.Inicio = q.FieldByName("INICIO").AsDateTime();
    e.Fim = q.FieldByName("FIM").IsNull() ? 0 : q.FieldByName("FIM").AsDateTime();
    e.DuracaoMs =
        q.FieldByName("DURACAO_MS").IsNull() ? -1 : q.FieldByName("DURACAO_MS").AsLargeInt();
    e.Resultado = q.FieldByName("RESULTADO").AsString();
    e.Instancia = q.FieldByName("INSTANCIA").AsString();
    e.Mensagem = q.FieldByName("MENSAGEM").AsString();
    return e;
}

constexpr const char* kColunasExecucao =
    "SELECT FIRST :N E.PKEXECUCAO, E.CDPONTOENTRADA, P.CDPONTOENTRADA || ' - ' || "
    "P.DSPONTOENTRADA AS NOME, E.FKPONTOENTRADA_AGENDA, E.INICIO, E.FIM, E.DURACAO_MS, "
    "E.RESULTADO, E.INSTANCIA, E.MENSAGEM FROM QOR_SERVICO_EXECUCAO E LEFT JOIN "
    "QOR_PONTOENTRADA P ON P.PKPONTOENTRADA = E.FKPONTOENTRADA ";

}  // namespace

std::vector<TProgramaComAgendas> ParaValidar(const std::vector<TProgramaCadastrado>& programas) {
    std::vector<TProgramaComAgendas> lidos;
    for (const TProgramaCadastrado& p : programas)
        lidos.push_back({{p.Pk, p.Nome, p.Fonte, p.Codigo}, p.Agendas});
    return lidos;
}

std::vector<TProgramaCadastrado> LerProgramasAtivos(TSQLConnection& conexao) {
    std::vector<TProgramaCadastrado> programas = LerProgramas(conexao, "STATUS = 'A'", "");
    std::erase_if(programas, [](const TProgramaCadastrado& p) { return p.Agendas.empty(); });
    return programas;
}

std::optional<TProgramaCadastrado> LerPrograma(TSQLConnection& conexao, const std::string& codigo) {
    std::vector<TProgramaCadastrado> p = LerProgramas(conexao, "CDPONTOENTRADA = :CODIGO", codigo);
    if (p.empty()) return std::nullopt;
    return p.front();
}

std::vector<TExecucaoRegistrada> LerHistorico(TSQLConnection& conexao, const std::string& codigo,
                                              int ultimas) {
    std::vector<TExecucaoRegistrada> execucoes;
    if (!TemHistorico(conexao)) return execucoes;
    TSQLQuery q(&conexao);
    q.SQL().Add(std::string(kColunasExecucao) +
                (codigo.empty() ? "" : "WHERE E.CDPONTOENTRADA = :CODIGO ") +
                "ORDER BY E.INICIO DESC, E.PKEXECUCAO DESC");
    q.ParamByName("N").AsInteger(ultimas);
    if (!codigo.empty()) q.ParamByName("CODIGO").AsString(codigo);
    for (q.Open(); !q.Eof(); q.Next()) execucoes.push_back(LerExecucao(q));
    return execucoes;
}

std::vector<TSituacaoPrograma> LerSituacao(TSQLConnection& conexao, TDateTime agora,
                                           int inativa_segundos) {
    std::vector<TSituacaoPrograma> situacoes;
    const bool historico = TemHistorico(conexao);
    // Instances with a recent sign of life (by the server's clock).
    std::map<std::string, bool> viva;
    if (historico) {
        TSQLQuery q(&conexao);
        q.SQL().Add(
            "SELECT NOME, CASE WHEN SINAL >= DATEADD(SECOND, -CAST(:S AS INTEGER), "
            "CURRENT_TIMESTAMP) THEN 1 ELSE 0 END AS VIVA FROM QOR_SERVICO_INSTANCIA");
        q.ParamByName("S").AsInteger(inativa_segundos);
        for (q.Open(); !q.Eof(); q.Next())
            viva[q.FieldByName("NOME").AsString()] = q.FieldByName("VIVA").AsInteger() == 1;
    }
    std::vector<TProgramaCadastrado> programas = LerProgramasAtivos(conexao);
    // Only the rows the service runs give a next due time.
    std::vector<TProblemaCarga> problemas;
    const std::vector<TProgramaComAgendas> executaveis =
        ValidarCarga(ParaValidar(programas), problemas);
    for (TProgramaCadastrado& programa : programas) {
        TSituacaoPrograma s;
        s.Programa = std::move(programa);
        const TProgramaCadastrado& p = s.Programa;
        const TProgramaComAgendas* executavel = nullptr;
        for (const TProgramaComAgendas& e : executaveis)
            if (e.Programa.PkPontoEntrada == p.Pk) executavel = &e;
        for (const TAgendaLida& a : p.Agendas)
            s.Agenda += (s.Agenda.empty() ? "" : "; ") + DescreverAgenda(a);
        if (historico) {
            TSQLQuery q(&conexao);
            q.SQL().Add(std::string(kColunasExecucao) +
                        "WHERE E.FKPONTOENTRADA = :PK ORDER BY E.FKPONTOENTRADA DESC, E.INICIO "
                        "DESC");
            q.ParamByName("N").AsInteger(1);
            q.ParamByName("PK").AsInteger(p.Pk);
            q.Open();
            if (!q.Eof()) s.Ultima = LerExecucao(q);
            TSQLQuery rodando(&conexao);
            rodando.SQL().Add("SELECT INSTANCIA FROM QOR_SERVICO_EXECUCAO WHERE EM_EXECUCAO = :PK");
            rodando.ParamByName("PK").AsInteger(p.Pk);
            rodando.Open();
            if (!rodando.Eof()) {
                s.EmExecucaoPor = rodando.FieldByName("INSTANCIA").AsString();
                s.InstanciaSemSinal = !viva[s.EmExecucaoPor];
            }
        }
        // The kind of the program is that of the first row it runs, as in the service.
        if (!executavel) {
            s.ProximaTexto = "nunca";
            situacoes.push_back(std::move(s));
            continue;
        }
        const TAgendaLida& primeira = executavel->Agendas.front();
        if (primeira.Tipo == 1) {
            TDateTime fim = 0;
            if (historico) {
                TSQLQuery q(&conexao);
                q.SQL().Add(
                    "SELECT FIRST 1 FIM FROM QOR_SERVICO_EXECUCAO WHERE FKPONTOENTRADA_AGENDA = "
                    ":AGENDA AND FIM IS NOT NULL ORDER BY FKPONTOENTRADA_AGENDA DESC, FIM DESC");
                q.ParamByName("AGENDA").AsInteger(primeira.PkPontoEntrada_Agenda);
                q.Open();
                if (!q.Eof()) fim = q.FieldByName("FIM").AsDateTime();
            }
            const int64_t intervalo =
                StrToIntDef(primeira.Minuto, 0) + StrToIntDef(primeira.Hora, 0) * 60;
            if (!s.EmExecucaoPor.empty()) {
                s.ProximaTexto = "ao fim da execução + intervalo";
            } else if (fim > 0) {
                s.Proxima = RemoverSegundos(fim + static_cast<double>(intervalo) / 1440);
                s.ProximaTexto = DateTimeToStr(s.Proxima);
            } else {
                s.ProximaTexto = "um intervalo após a carga";
            }
        } else if (primeira.Tipo == 0) {
            // The earliest of the rows; a row already run (claimed) in this hour waits for the
            // next.
            for (const TAgendaLida& a : executavel->Agendas) {
                bool executada = false;
                if (historico) {
                    const DateParts d = DecodeDate(agora);
                    const TimeParts t = DecodeTime(agora);
                    TSQLQuery q(&conexao);
                    q.SQL().Add(
                        "SELECT COUNT(*) AS N FROM QOR_SERVICO_EXECUCAO WHERE "
                        "FKPONTOENTRADA_AGENDA = :AGENDA AND PREVISTO = :HORA");
                    q.ParamByName("AGENDA").AsInteger(a.PkPontoEntrada_Agenda);
                    q.ParamByName("HORA").AsDateTime(
                        EncodeDateTime(d.year, d.month, d.day, t.hour, 0, 0, 0));
                    q.Open();
                    executada = q.FieldByName("N").AsInteger() > 0;
                }
                const TDateTime proxima = ProximaAgendada(a, agora, executada);
                if (proxima > 0 && (s.Proxima == 0 || proxima < s.Proxima)) s.Proxima = proxima;
            }
            s.ProximaTexto = s.Proxima > 0 ? DateTimeToStr(s.Proxima) : "nunca";
        }
        situacoes.push_back(std::move(s));
    }
    return situacoes;
}

std::string TextoDuracao(int64_t ms) {
    if (ms < 0) return "-";
    if (ms < 1000) return std::to_string(ms) + " ms";
    char buf[64];
    if (ms < 60000) {
        std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(ms) / 1000);
        std::string s = buf;
        for (char& c : s)
            if (c == '.') c = ',';
        return s;
    }
    const int64_t s = ms / 1000;
    if (s < 3600) {
        std::snprintf(buf, sizeof buf, "%lld min %02lld s", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%lld h %02lld min", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60));
    return buf;
}

}  // namespace qv

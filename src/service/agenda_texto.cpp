#include "service/agenda_texto.h"

#include <cmath>
#include <cstdint>

#include "platform/format.h"

namespace qv {
namespace {

// A calendar field: "*" or a whole number.
struct Campo {
    bool qualquer = false;
    bool numero = false;
    int64_t valor = 0;
};

Campo Ler(const std::string& texto) {
    Campo c;
    if (texto == "*") {
        c.qualquer = true;
        return c;
    }
    c.numero = TryStrToInt(texto, c.valor);
    return c;
}

bool Confere(const Campo& c, int atual) { return c.qualquer || (c.numero && c.valor == atual); }

const char* const kMeses[] = {"janeiro",  "fevereiro", "março",    "abril",
                              "maio",     "junho",     "julho",    "agosto",
                              "setembro", "outubro",   "novembro", "dezembro"};
const char* const kDias[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                             "sexta-feira",   "sábado",      "domingo"};

// 1 = Monday .. 7 = Sunday.
int DiaDaSemana(TDateTime dia) { return (DayOfWeek(dia) + 5) % 7 + 1; }

std::string DoisDigitos(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string Intervalo(int64_t horas, int64_t minutos) {
    std::string texto;
    if (horas) texto += std::to_string(horas) + " h";
    if (minutos || !horas) texto += (texto.empty() ? "" : " ") + std::to_string(minutos) + " min";
    return texto;
}

// Last day a month can have (February: the 29th, in leap years).
int MaiorDia(int mes) { return mes == 2 ? 29 : DaysInMonth(2001, mes); }

}  // namespace

std::vector<TProblemaAgenda> AnalisarAgenda(const TAgendaLida& a) {
    std::vector<TProblemaAgenda> problemas;
    if (a.Tipo == 1) {
        int64_t h = 0, m = 0;
        bool fora_da_faixa = false;
        const struct {
            const char* nome;
            const std::string& texto;
            int64_t& valor;
        } campos[] = {{"HORA", a.Hora, h}, {"MINUTO", a.Minuto, m}};
        for (const auto& c : campos) {
            if (!TryStrToInt(c.texto, c.valor)) {
                c.valor = 0;
                problemas.push_back({std::string(c.nome) + " = \"" + c.texto +
                                         "\" não é um número inteiro (o serviço o conta como 0)",
                                     false});
            } else if (c.valor < INT32_MIN || c.valor > INT32_MAX) {
                fora_da_faixa = true;
                problemas.push_back({std::string(c.nome) + " = " + c.texto +
                                         " passa do maior número inteiro: nunca é devida",
                                     true});
            }
        }
        if (fora_da_faixa) return problemas;
        const int64_t minutos = h * 60 + m;
        if (minutos < 0)
            problemas.push_back({"intervalo negativo: nunca é devida", true});
        else if (minutos == 0)
            // Due in the minute of the load, then never again: a run once after each start.
            problemas.push_back(
                {"intervalo zero: executa uma vez após a carga e não volta a ser devida", false});
        else if (minutos > kMaiorIntervaloMinutos)
            problemas.push_back({"intervalo de " + Intervalo(h, m) + " passa do máximo de " +
                                     std::to_string(kMaiorIntervaloMinutos / 60) +
                                     " h (100 anos): nunca é devida",
                                 true});
        return problemas;
    }
    if (a.Tipo != 0) {
        problemas.push_back(
            {"TIPO = " + std::to_string(a.Tipo) + ": nunca é devida (0 agendado, 1 periódico)",
             true});
        return problemas;
    }
    const struct {
        const char* nome;
        const std::string& texto;
        int minimo, maximo;
    } campos[] = {{"MES", a.Mes, 1, 12},
                  {"DIA", a.Dia, 1, 31},
                  {"DIASEMANA", a.DiaSemana, 1, 7},
                  {"HORA", a.Hora, 0, 23},
                  {"MINUTO", a.Minuto, 0, 59}};
    for (const auto& c : campos) {
        const Campo v = Ler(c.texto);
        if (v.qualquer) continue;
        if (!v.numero)
            problemas.push_back(
                {std::string(c.nome) + " = \"" + c.texto + "\" não é \"*\" nem um número inteiro",
                 true});
        else if (v.valor < c.minimo || v.valor > c.maximo)
            problemas.push_back({std::string(c.nome) + " = " + c.texto + " fora de " +
                                     std::to_string(c.minimo) + " a " + std::to_string(c.maximo) +
                                     ": nunca é devida",
                                 true});
    }
    if (problemas.empty()) {
        const Campo mes = Ler(a.Mes), dia = Ler(a.Dia);
        if (mes.numero && dia.numero && dia.valor > MaiorDia(static_cast<int>(mes.valor)))
            problemas.push_back(
                {"o dia " + a.Dia + " não existe em " + kMeses[mes.valor - 1] + ": nunca é devida",
                 true});
    }
    return problemas;
}

std::vector<std::string> ProblemasAgenda(const TAgendaLida& agenda) {
    std::vector<std::string> textos;
    for (TProblemaAgenda& p : AnalisarAgenda(agenda)) textos.push_back(std::move(p.Texto));
    return textos;
}

bool AgendaRecusada(const TAgendaLida& agenda) {
    for (const TProblemaAgenda& p : AnalisarAgenda(agenda))
        if (p.Recusa) return true;
    return false;
}

std::string DescreverAgenda(const TAgendaLida& a) {
    const std::vector<std::string> problemas = ProblemasAgenda(a);
    if (a.Tipo == 1) {
        const int64_t h = StrToIntDef(a.Hora, 0), m = StrToIntDef(a.Minuto, 0);
        const std::string texto = "a cada " + Intervalo(h, m);
        return problemas.empty() ? texto : texto + " (" + problemas.front() + ")";
    }
    if (!problemas.empty()) return "agenda inválida: " + problemas.front();
    const Campo mes = Ler(a.Mes), dia = Ler(a.Dia), semana = Ler(a.DiaSemana), hora = Ler(a.Hora),
                minuto = Ler(a.Minuto);
    const std::string nome_mes = mes.qualquer ? "" : kMeses[mes.valor - 1];
    std::string texto;
    if (!dia.qualquer) {
        texto = "no dia " + std::to_string(dia.valor) +
                (mes.qualquer ? " de cada mês" : " de " + nome_mes);
    } else if (!semana.qualquer) {
        texto = std::string(semana.valor >= 6 ? "todo " : "toda ") + kDias[semana.valor - 1] +
                (mes.qualquer ? "" : " de " + nome_mes);
    } else {
        texto = mes.qualquer ? "todo dia" : "todo dia de " + nome_mes;
    }
    if (!dia.qualquer && !semana.qualquer)
        texto += std::string(", se cair ") + (semana.valor >= 6 ? "num " : "numa ") +
                 kDias[semana.valor - 1];
    if (!hora.qualquer && !minuto.qualquer)
        texto += ", às " + DoisDigitos(hora.valor) + ":" + DoisDigitos(minuto.valor);
    else if (!hora.qualquer)
        texto += ", uma vez entre " + DoisDigitos(hora.valor) + ":00 e " + DoisDigitos(hora.valor) +
                 ":59";
    else if (!minuto.qualquer)
        texto += ", de hora em hora aos " + DoisDigitos(minuto.valor) + " min";
    else
        texto += ", de hora em hora";
    return texto;
}

TDateTime ProximaAgendada(const TAgendaLida& a, TDateTime agora, bool executada_na_hora) {
    if (a.Tipo != 0 || !ProblemasAgenda(a).empty()) return 0;
    const Campo mes = Ler(a.Mes), dia = Ler(a.Dia), semana = Ler(a.DiaSemana), hora = Ler(a.Hora),
                minuto = Ler(a.Minuto);
    const TDateTime hoje = DateOf(agora);
    const TimeParts t = DecodeTime(agora);
    // Weekdays, days and months repeat within 28 years.
    for (int d = 0; d < 28 * 366; ++d) {
        const TDateTime data = hoje + d;
        const DateParts p = DecodeDate(data);
        if (!Confere(mes, p.month) || !Confere(dia, p.day) || !Confere(semana, DiaDaSemana(data)))
            continue;
        for (int h = d == 0 ? t.hour : 0; h < 24; ++h) {
            if (!Confere(hora, h)) continue;
            const int m = minuto.qualquer ? 0 : static_cast<int>(minuto.valor);
            if (d == 0 && h == t.hour) {
                // The current hour: once, at its minute still to come (or now, for "*").
                if (executada_na_hora) continue;
                if (minuto.qualquer)
                    return EncodeDateTime(p.year, p.month, p.day, h, t.minute, 0, 0);
                if (m < t.minute) continue;
            }
            return EncodeDateTime(p.year, p.month, p.day, h, m, 0, 0);
        }
    }
    return 0;
}

}  // namespace qv

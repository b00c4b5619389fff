/*
 * Reads the service settings from the process's argument list. The constructor first checks the
 * layout, which must be 8 or 10 arguments with the flags at the odd positions, compared
 * case-insensitively. It then copies the values at the even positions. It keeps two joined copies
 * of the whole line; in the second, argument 6, the password, is replaced by kMascaraSenha.
 */
#include "service/parametros.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/format.h"
#include "platform/process_args.h"
#include "platform/text.h"
#include "service/exceptions.h"

namespace qv {
namespace {

bool Palavra(int posicao, const char* esperada) {
    return LowerCase(ProcessArguments(posicao)) == esperada;
}

// mascarar is the 1-based position of the argument to hide. Passing 0 hides nothing, because the
// loop starts at 1.
std::string Juntar(int mascarar) {
    std::string out;
    for (int i = 1; i <= ProcessArgumentCount(); ++i) {
        if (i > 1) out += ' ';
        out += i == mascarar ? TParametros::kMascaraSenha : ProcessArguments(i);
    }
    return out;
}

}  // namespace

TParametros::TParametros() {
    ValidarSintaxe();
    Buscar();
}

void TParametros::ValidarSintaxe() const {
    const int n = ProcessArgumentCount();
    if (n != 8 && n != 10) throw EParametros("Número de parâmetros informados inválido!");
    if (!Palavra(1, "-pathdb")) throw EParametros("O primeiro parâmetro deverá ser -pathdb");
    if (!Palavra(3, "-userdb")) throw EParametros("O terceiro parâmetro deverá ser -userdb");
    if (!Palavra(5, "-passdb")) throw EParametros("O quinto parâmetro deverá ser -passdb");
    if (!Palavra(7, "-reloadtime")) throw EParametros("O sétimo parâmetro deverá ser -reloadtime");
    if (n == 10 && !Palavra(9, "-logfile"))
        throw EParametros("O nono parâmetro deverá ser -logfile");
}

void TParametros::Buscar() {
    FPathDb = ProcessArguments(2);
    FUserDb = ProcessArguments(4);
    FPassDb = ProcessArguments(6);
    FReloadTime = ProcessArguments(8);
    FLogFile = ProcessArguments(10);
    FParametros = Juntar(0);
    FParametrosMascarados = Juntar(6);
}

std::string TParametros::ParametrosMascarados() const { return FParametrosMascarados; }

int TParametros::GetReloadTime() const {
    const int64_t minutos = StrToIntDef(FReloadTime, 2);
    // Converts minutes into 5-second passes. The default of 2 gives 2*60/5 = 24 passes, and 7
    // gives 84. The product is computed in 64 bits and then clamped, so a huge value cannot
    // overflow the int result.
    const int64_t passes = minutos * 60 / 5;
    return static_cast<int>(std::clamp<int64_t>(passes, INT_MIN, INT_MAX));
}

}  // namespace qv

#pragma once
// The memory file quorvaneservice.mem next to the executable: one line per schedule row,
// "<key>=<dd/mm/yyyy hh:nn:ss>" (the time left out at midnight), CR LF separated, holding the
// minute of the row's last due answer. One copy of the lines is shared by every task, so no
// task's save can bring back an older entry of another task. Saves go to a temporary file in
// the same folder that is then renamed over the old one: the file is always whole.
#include <mutex>
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace qv {

// The same date and time with seconds and milliseconds set to zero.
TDateTime RemoverSegundos(TDateTime valor);

class TArquivoMemoria {
public:
    // The default path is the executable's folder and "quorvaneservice.mem".
    TArquivoMemoria();
    explicit TArquivoMemoria(std::string caminho);

    const std::string& Caminho() const { return FCaminho; }
    static std::string CaminhoPadrao();

    // Loads the file when the copy is still empty.
    void Carregar();
    // The remembered execution of a row: true and the value (0 when its text does not
    // convert) when the row has a line.
    bool Verificar(int chave, TDateTime& data);
    // Records the minute of `agora` for the row and saves the file; nothing is written when
    // the row already holds that very minute. Raises EInOutError when the file cannot be
    // written.
    void Salvar(int chave, TDateTime agora);

    std::vector<std::string> Linhas() const;

private:
    enum class Codificacao { Ansi, Utf8Bom, Utf16Le, Utf16Be };
    void CarregarCopia();
    void Gravar() const;

    std::string FCaminho;
    std::vector<std::string> FLinhas;
    Codificacao FCodificacao = Codificacao::Ansi;
    mutable std::mutex FTrava;
};

}  // namespace qv

#pragma once
// The memory file quorvaneservice.mem next to the executable: one line per schedule row,
// "<key>=<dd/mm/yyyy hh:nn:ss>" (the time left out at midnight), CR LF separated, holding the
// minute of the row's last due answer. One copy of the lines is shared by every task, so no
// task's save can bring back an older entry of another task. Saves go to a temporary file in
// the same folder that is then renamed over the old one: the file is always whole. When the
// folder refuses the temporary file (a folder the service may not write, holding a file it may)
// the file is rewritten in place instead: written from its start, flushed, then cut to length.
// A path that is a symbolic link is written where the link points, so an installation can keep
// the file under /var/lib while the link stays beside the executable.
#include <functional>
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
    // the row already holds that very minute. When the file cannot be written at all the entry
    // is still remembered by this process, so the program it stands for runs (and is not
    // repeated in this process); the failure goes to the notice, once until a save works again.
    void Salvar(int chave, TDateTime agora);

    // Receives the notices of the saves: true for an error. Set before the first save.
    using TAviso = std::function<void(bool erro, const std::string& mensagem)>;
    void SetAviso(TAviso aviso) { FAviso = std::move(aviso); }

    std::vector<std::string> Linhas() const;

private:
    enum class Codificacao { Ansi, Utf8Bom, Utf16Le, Utf16Be };
    // How the last save went; a notice is given when it changes.
    enum class Gravacao { Substituindo, NoLugar, Falhando };
    void CarregarCopia();
    // Raises EInOutError when neither way of writing works.
    void Gravar();
    void Avisar(Gravacao nova, const std::string& detalhe);

    std::string FCaminho;
    std::vector<std::string> FLinhas;
    Codificacao FCodificacao = Codificacao::Ansi;
    Gravacao FGravacao = Gravacao::Substituindo;
    TAviso FAviso;
    mutable std::mutex FTrava;
};

}  // namespace qv

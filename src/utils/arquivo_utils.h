#pragma once
// File work for scripts: server-path resolution through Launcher.ini, text files for the
// ERP's Windows machines (Windows-1252, CR LF), ZIP archives, copies, existence and in-use
// tests. Scripts write Windows paths: "\" and "/" both separate folders, and "\" becomes "/"
// before a path reaches the file system. Files this service writes are held under an
// exclusive advisory lock (flock) while written.
//
// Whether another program has a file open (the in-use test, and the exclusive open of the
// copy's source and destination) is asked of the system with a write lease (F_SETLEASE), which
// is refused while any other open of the file exists, locked or not: an upload over SMB or
// FTP, or an editor, that is still writing the file. Where leases are not granted (turned off
// in /proc/sys/fs/leases-enable, a file of another user without CAP_LEASE, a network file
// system) the check falls back to the advisory lock, which only writers that lock see.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/generic_layers.h"

namespace qv {

class TBitmap;

// Path parts; the delimiters are "\", "/" and ":".
std::string ExtrairNomeArquivo(std::string_view path);       // after the last delimiter
std::string ExtrairPastaArquivo(std::string_view path);      // up to and including it
std::string ExtrairDiretorioArquivo(std::string_view path);  // folder without its final "\"
std::string ExtrairExtensaoArquivo(std::string_view path);   // ".txt", or ""
// The path as the file system takes it: every "\" becomes "/".
std::string CaminhoSistema(std::string_view path);

// Whether the system grants write leases on this file (the in-use check then sees every
// other open of it); false where the check falls back to advisory locks.
bool ArquivoAceitaArrendamento(std::string_view caminho);

// Receives what the service would have shown on a desktop (the log, in the service).
using TAvisoArquivo = std::function<void(const std::string& mensagem)>;

class TQor_ArquivoUtils : public TQor_GenericUtils {
public:
    QV_CLASS_NAME(TQor_ArquivoUtils)

    // Without an aviso, notices go to standard error.
    explicit TQor_ArquivoUtils(TAvisoArquivo aviso = {});

    // Replaces the first "..\" (or "../") by the CaminhoServidor folder of Launcher.ini
    // (section QUORVANE) beside the executable, cut after its last delimiter; without the
    // file or key, the executable's parent folder. Other paths come back unchanged.
    std::string RetornarCaminhoCompleto(std::string_view Caminho) const;
    // An unattended server has no desktop: reports what would have been opened.
    void AbrirArquivo(std::string_view CaminhoArquivo, bool SomenteDiretorioArquivo) const;
    // Deletes a file (not a folder) after resolving the path; missing or refused is no error.
    void DeletarArquivo(std::string_view CaminhoArquivo) const;
    // Texto in Windows-1252 ("?" for what it lacks) followed by CR LF; errors wrapped with
    // event "GerarArquivo".
    void GerarArquivo(std::string_view NomeCompleto, std::string_view Texto) const;
    // Each line followed by CR LF. With UsaEncoding, in the named encoding with its
    // byte-order mark; otherwise Windows-1252. An unknown encoding name raises
    // EEncodingError even when UsaEncoding is false.
    void StrListSaveToFile(const std::vector<std::string>& StringList,
                           std::string_view CaminhoArquivo, bool UsaEncoding,
                           std::string_view StrEncoding) const;
    // True when the file exists and someone else has it open (or holds its lock, where
    // leases are not granted), or it cannot be opened for reading and writing.
    bool ValidarArquivoAberto(std::string_view CaminhoArquivo) const;
    // Whether the file existed; deleted afterwards when asked. Errors wrapped with event
    // "ValidarArquivoExiste".
    bool ValidarArquivoExiste(std::string_view NomeCompleto, bool ApagarArquivoExiste) const;
    // Whether the folder part of the resolved path exists (the last component is dropped
    // unless the path ends with a delimiter).
    bool ValidarDiretorio(std::string_view CaminhoDiretorio) const;
    // Plays a wave file in the background when the machine has a sound card and a player;
    // otherwise, or when the file is missing, does nothing.
    void ReproduzirArquivoSom(std::string_view CaminhoSom) const;
    // Loads image bytes into ImagemRetorno when ExtensaoImagem is ".jpeg", ".jpg", ".png" or
    // ".bmp" (without regard to case); any other extension leaves it as it was. The bytes are
    // decoded by their content. Errors wrapped with event "CarregarImagemStream".
    void CarregarImagemStream(const std::string& ImagemStream, std::string_view ExtensaoImagem,
                              TBitmap* ImagemRetorno) const;

    // A ZIP archive of the listed files, in list order, each stored under its file-name part.
    // A file that cannot be read fails the call; the archive keeps the entries before it.
    void CompactarArquivos(std::string_view NomeArquivoZip,
                           const std::vector<std::string>& ListaCaminhoArquivos) const;
    // Copies the content of a file that nobody else has open onto a destination nobody else
    // has open; both stay so for the copy (another program opening either waits until the
    // copy ends, at most the system's lease-break time, after which the copy fails instead of
    // delivering what may be half-written). The copy is written beside the destination and
    // renamed into place only when complete, so a failed copy never leaves a destination that
    // looks whole.
    void CopiarArquivo(std::string_view ArquivoOrigem, std::string_view ArquivoDestino) const;

private:
    TAvisoArquivo FAviso;
};

}  // namespace qv

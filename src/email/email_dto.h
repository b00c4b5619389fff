#pragma once
// One e-mail to send: the SMTP configuration of the physical company (read from
// BA_CONFIGNOTIFICACAOEMAIL by TQor_EmailBO::CarregarEmailDTO) and what the script gave: the
// addresses, subject, text and the files to attach.
#include <string>
#include <vector>

#include "data/generic_layers.h"

namespace qv {

class TQor_EmailDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQor_EmailDTO)
    TQor_EmailDTO() { FNome = "Qor_Email"; }
    const TTabelaPropriedades& Propriedades() const override;

    // 0 lowest .. 4 highest; anything else leaves the normal priority.
    int Prioridade() const { return FPrioridade; }
    void SetPrioridade(int v) { FPrioridade = v; }
    const std::string& ComCopia() const { return FComCopia; }
    void SetComCopia(const std::string& v) { FComCopia = v; }
    const std::string& Destinatario() const { return FDestinatario; }
    void SetDestinatario(const std::string& v) { FDestinatario = v; }
    const std::string& EmailReposta() const { return FEmailReposta; }
    void SetEmailReposta(const std::string& v) { FEmailReposta = v; }
    const std::string& CopiaOculta() const { return FCopiaOculta; }
    void SetCopiaOculta(const std::string& v) { FCopiaOculta = v; }
    int FkOrigem() const { return FFkOrigem; }
    void SetFkOrigem(int v) { FFkOrigem = v; }
    // Files to attach, one message per file (TQor_EmailBO::EnviarEmail of the record alone).
    std::vector<std::string>& Anexos() { return FAnexos; }
    const std::vector<std::string>& Anexos() const { return FAnexos; }
    // "TEXTO" (the HTML page), "TEXT/PLAIN", "MULTIPART" or empty (the text as it is).
    const std::string& Modelo() const { return Fmodelo; }
    void SetModelo(const std::string& v) { Fmodelo = v; }
    const std::string& Emitente() const { return FEmitente; }
    void SetEmitente(const std::string& v) { FEmitente = v; }
    const std::string& Status() const { return FStatus; }
    void SetStatus(const std::string& v) { FStatus = v; }
    const std::string& Classe() const { return FClasse; }
    void SetClasse(const std::string& v) { FClasse = v; }
    bool isSobeExcecao() const { return FisSobeExcecao; }
    void SetisSobeExcecao(bool v) { FisSobeExcecao = v; }
    const std::string& ServidorSenha() const { return FServidorSenha; }
    void SetServidorSenha(const std::string& v) { FServidorSenha = v; }
    // 0 implicit TLS, 1 plain SMTP, 2 STARTTLS, 3 STARTTLS on port 587 and implicit TLS on
    // any other port.
    int ServidorSSL() const { return FServidorSSL; }
    void SetServidorSSL(int v) { FServidorSSL = v; }
    const std::string& MensagemErro() const { return FMensagemErro; }
    void SetMensagemErro(const std::string& v) { FMensagemErro = v; }
    const std::string& Mensagem() const { return FMensagem; }
    void SetMensagem(const std::string& v) { FMensagem = v; }
    const std::string& Assunto() const { return FAssunto; }
    void SetAssunto(const std::string& v) { FAssunto = v; }
    const std::string& ServidorLogin() const { return FServidorLogin; }
    void SetServidorLogin(const std::string& v) { FServidorLogin = v; }
    int ServidorPorta() const { return FServidorPorta; }
    void SetServidorPorta(int v) { FServidorPorta = v; }
    const std::string& ServidorEndereco() const { return FServidorEndereco; }
    void SetServidorEndereco(const std::string& v) { FServidorEndereco = v; }
    int CdEmpresa() const { return FCdEmpresa; }
    void SetCdEmpresa(int v) { FCdEmpresa = v; }
    // Set by EnviarEmail_AnexoComHTML; the sending does not consult it.
    bool isAnexoComHTML() const { return FisAnexoComHTML; }
    void SetisAnexoComHTML(bool v) { FisAnexoComHTML = v; }

private:
    int FPrioridade = 0;
    std::string FComCopia;
    std::string FDestinatario;
    std::string FEmailReposta;
    std::string FCopiaOculta;
    int FFkOrigem = 0;
    std::vector<std::string> FAnexos;
    std::string Fmodelo;
    std::string FEmitente;
    std::string FStatus;
    std::string FClasse;
    bool FisSobeExcecao = false;
    std::string FServidorSenha;
    int FServidorSSL = 0;
    std::string FMensagemErro;
    std::string FMensagem;
    std::string FAssunto;
    std::string FServidorLogin;
    int FServidorPorta = 0;
    std::string FServidorEndereco;
    int FCdEmpresa = 0;
    bool FisAnexoComHTML = false;
};

}  // namespace qv

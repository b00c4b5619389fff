#include "reports/printer.h"

#include <cups/cups.h>

#include <memory>

#include "utils/configuracao_servico.h"

namespace qv::report {

namespace {

bool IsUri(const std::string& s) {
    for (const char* scheme : {"ipp://", "ipps://", "http://", "https://"})
        if (s.rfind(scheme, 0) == 0) return true;
    return false;
}

std::string LastError() {
    const char* e = cupsLastErrorString();
    return e && *e ? e : "erro desconhecido";
}

struct Cleanup {
    cups_dest_t* dest = nullptr;
    http_t* http = nullptr;
    cups_dinfo_t* info = nullptr;
    int numOptions = 0;
    cups_option_t* options = nullptr;
    ~Cleanup() {
        if (info) cupsFreeDestInfo(info);
        if (http) httpClose(http);
        if (dest) cupsFreeDests(1, dest);
        if (options) cupsFreeOptions(numOptions, options);
    }
};

}  // namespace

std::string DefaultDestination() {
    std::string configured =
        TConfiguracaoServico::Atual()->Texto("relatorios", "impressora_padrao");
    if (!configured.empty()) return configured;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) return {};
    std::string name = dest->name ? dest->name : "";
    cupsFreeDests(1, dest);
    return name;
}

int PrintPdf(const std::string& pdf, const PrintRequest& request) {
    std::string destination =
        request.destination.empty() ? DefaultDestination() : request.destination;
    if (destination.empty())
        throw EPrinterError("Nenhuma impressora padrão está definida neste servidor.");
    Cleanup c;
    c.dest = IsUri(destination) ? cupsGetDestWithURI(nullptr, destination.c_str())
                                : cupsGetNamedDest(CUPS_HTTP_DEFAULT, destination.c_str(), nullptr);
    if (c.dest == nullptr)
        throw EPrinterError("Impressora não encontrada: " + destination + " (" + LastError() +
                            ").");
    // A printer given by its URI is reached at that URI (its device), a queue through the
    // scheduler.
    unsigned flags = IsUri(destination) ? CUPS_DEST_FLAGS_DEVICE : CUPS_DEST_FLAGS_NONE;
    char resource[1024] = "";
    c.http =
        cupsConnectDest(c.dest, flags, 30000, nullptr, resource, sizeof resource, nullptr, nullptr);
    if (c.http == nullptr)
        throw EPrinterError("Não foi possível conectar à impressora " + destination + ": " +
                            LastError() + ".");
    c.info = cupsCopyDestInfo(c.http, c.dest);
    if (c.info == nullptr)
        throw EPrinterError("Não foi possível conectar à impressora " + destination + ": " +
                            LastError() + ".");

    std::string copies = std::to_string(request.copies < 1 ? 1 : request.copies);
    c.numOptions = cupsAddOption(CUPS_COPIES, copies.c_str(), c.numOptions, &c.options);
    const char* sides = request.duplex == Duplex::LongEdge    ? CUPS_SIDES_TWO_SIDED_PORTRAIT
                        : request.duplex == Duplex::ShortEdge ? CUPS_SIDES_TWO_SIDED_LANDSCAPE
                                                              : CUPS_SIDES_ONE_SIDED;
    c.numOptions = cupsAddOption(CUPS_SIDES, sides, c.numOptions, &c.options);

    std::string title = request.title.empty() ? "Relatório" : request.title;
    int job = 0;
    if (cupsCreateDestJob(c.http, c.dest, c.info, &job, title.c_str(), c.numOptions, c.options) !=
        IPP_STATUS_OK)
        throw EPrinterError("A impressora " + destination + " recusou o trabalho: " + LastError() +
                            ".");
    if (cupsStartDestDocument(c.http, c.dest, c.info, job, title.c_str(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE) {
        std::string why = LastError();
        cupsCancelDestJob(c.http, c.dest, job);
        throw EPrinterError("A impressora " + destination + " recusou o documento: " + why + ".");
    }
    if (cupsWriteRequestData(c.http, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
        std::string why = LastError();
        cupsFinishDestDocument(c.http, c.dest, c.info);
        throw EPrinterError("Falha ao enviar o documento à impressora " + destination + ": " + why +
                            ".");
    }
    if (cupsFinishDestDocument(c.http, c.dest, c.info) != IPP_STATUS_OK)
        throw EPrinterError("A impressora " + destination + " recusou o documento: " + LastError() +
                            ".");
    return job;
}

}  // namespace qv::report

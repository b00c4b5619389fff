#pragma once
// Printing through CUPS: a rendered PDF sent to a destination with its copies and duplex
// settings. A destination is a CUPS queue name or the URI of an IPP printer (ipp://, ipps://,
// http://, https://), which is reached directly without a local scheduler.
#include <string>

#include "platform/exception.h"
#include "reports/layout.h"

namespace qv::report {

// A printer that cannot be found or reached, or a job the printer refused.
QV_DECLARE_EXCEPTION(EPrinterError, Exception);

struct PrintRequest {
    std::string destination;  // empty: the default destination
    std::string title;        // the job's name
    int copies = 1;
    Duplex duplex = Duplex::None;
};

// The default destination: the setting [relatorios] impressora_padrao of the service's
// settings file when present, otherwise CUPS's own default (the PRINTER and LPDEST variables,
// lpoptions, the scheduler's default). Empty when there is none.
std::string DefaultDestination();

// Sends the document and waits until the printer has accepted it; the job's id.
int PrintPdf(const std::string& pdf, const PrintRequest& request);

}  // namespace qv::report

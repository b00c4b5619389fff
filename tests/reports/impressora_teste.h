#pragma once
// A real IPP printer on loopback for printing tests: ippeveprinter, keeping every document it
// receives in a spool folder. ippeveprinter announces itself through Avahi, so the fixture
// starts a private message bus and an Avahi daemon bound to the loopback interface for it
// (unless the machine already runs one). Only one such printer runs at a time on a machine
// (Avahi keeps one process per machine): the fixture holds a lock for its lifetime.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qv::test {

class ImpressoraTeste {
public:
    ImpressoraTeste();
    ~ImpressoraTeste();
    ImpressoraTeste(const ImpressoraTeste&) = delete;
    ImpressoraTeste& operator=(const ImpressoraTeste&) = delete;

    const std::string& uri() const { return uri_; }
    // The documents received so far, oldest first.
    std::vector<std::string> Documentos() const;
    struct Trabalho {
        int copias = 0;
        std::string lados;
        std::string estado;
    };
    // The printer's record of a job.
    Trabalho Consultar(int job) const;

private:
    TempDir dir_;
    int lock_ = -1;
    int port_ = 0;
    std::string uri_;
    std::vector<pid_t> processos_;  // started by the fixture, ended in reverse order
};

}  // namespace qv::test

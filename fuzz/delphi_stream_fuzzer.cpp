// Feeds arbitrary bytes to the reader of Delphi component streams (the binary form when they
// start with "TPF0", the text form otherwise), maps what it reads onto a report layout, writes
// that layout in our stored format and prints it with a little data (print_layout.h). A clean
// ELayoutError is the expected failure of reading; a layout read from a stream that our own
// format then refuses is a fault (both forms keep the same limits), as is a crash, a hang, a
// leak or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "print_layout.h"
#include "reports/layout_delphi.h"
#include "reports/layout_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv::report::DelphiLayout d;
    try {
        d = qv::report::ReadDelphiLayout(bytes);
    } catch (const qv::report::ELayoutError&) { return 0; }
    try {
        qv::report::ReadLayout(qv::report::WriteLayout(d.layout));
    } catch (const qv::report::ELayoutError& e) {
        std::fprintf(stderr, "read from the stream, refused in our format: %s\n", e.what());
        std::abort();
    }
    qv::fuzz::PrintWithSmallData(std::move(d.layout));
    return 0;
}

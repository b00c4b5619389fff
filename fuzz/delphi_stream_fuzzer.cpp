// Feeds arbitrary bytes to the reader of Delphi component streams (the binary form when they
// start with "TPF0", the text form otherwise), maps what it reads onto a report layout and
// writes that layout in our stored format. A clean ELayoutError is the expected failure; a
// crash, a hang, a leak or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reports/layout_delphi.h"
#include "reports/layout_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        qv::report::DelphiLayout d = qv::report::ReadDelphiLayout(bytes);
        // What the mapping made must be a layout our own format can hold.
        qv::report::ReadLayout(qv::report::WriteLayout(d.layout));
    } catch (const qv::report::ELayoutError&) {}
    return 0;
}

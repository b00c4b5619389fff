// Feeds arbitrary bytes to the reader of our stored layout format, the one the designer posts
// and stores, and prints what it reads with a little data (print_layout.h). A clean
// ELayoutError is the expected failure of reading. A layout it reads must come back the same
// through the writer (written, read and written again, the text does not change); that, a
// crash, a hang, a leak or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "print_layout.h"
#include "reports/layout_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv::report::Layout layout;
    try {
        layout = qv::report::ReadStoredLayout(bytes);
    } catch (const qv::report::ELayoutError&) { return 0; }
    std::string written = qv::report::WriteLayout(layout);
    try {
        std::string again = qv::report::WriteLayout(qv::report::ReadLayout(written));
        if (again != written) {
            std::fprintf(stderr, "the layout changed through the writer:\n%s\n---\n%s\n",
                         written.c_str(), again.c_str());
            std::abort();
        }
    } catch (const qv::report::ELayoutError& e) {
        std::fprintf(stderr, "read once, refused when written and read again: %s\n%s\n", e.what(),
                     written.c_str());
        std::abort();
    }
    qv::fuzz::PrintWithSmallData(std::move(layout));
    return 0;
}

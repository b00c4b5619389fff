#pragma once
// What the layout fuzz targets do with a layout they could read: lay it out with a little data
// for every pipeline and field it names and draw it as a PDF in memory, as a report prints.
// A layout that can never end, a band that never leaves its page, a crash in the engine or the
// drawing: each is a finding of the fuzzer (a hang, a leak, a sanitizer report). An error of
// the service's own family (a field a calculation cannot sum, a barcode its kind cannot
// encode) is the expected failure.
#include "reports/layout.h"

namespace qv::fuzz {

void PrintWithSmallData(report::Layout layout);

}  // namespace qv::fuzz

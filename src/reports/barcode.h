#pragma once
// Barcodes as rectangles, through zint: Interleaved 2 of 5 (Brazilian bank slips), Code 128,
// EAN-13 and QR code. The symbol is given in its own units (a module is 1); the engine scales
// it into the component's box.
#include <string>
#include <vector>

#include "reports/layout.h"

namespace qv::report {

struct BarcodeSymbol {
    struct Bar {
        double x, y, w, h;
    };
    std::vector<Bar> bars;  // dark modules, merged into rectangles
    double width = 0, height = 0;
    std::string text;  // the human-readable text (EAN-13 with its check digit)
};

// ELayoutError with zint's reason when the data cannot be encoded in that symbology.
BarcodeSymbol EncodeBarcode(BarcodeType type, const std::string& data);

}  // namespace qv::report

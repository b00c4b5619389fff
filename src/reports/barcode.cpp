#include "reports/barcode.h"

#include <zint.h>

#include <memory>

#include "reports/layout_json.h"

namespace qv::report {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int Symbology(BarcodeType type) {
    switch (type) {
        case BarcodeType::Interleaved2of5: return BARCODE_C25INTER;
        case BarcodeType::Code128: return BARCODE_CODE128;
        case BarcodeType::EAN13: return BARCODE_EANX;
        case BarcodeType::QRCode: return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

// A module of zint's output bitmap: bit (column % 8) of byte (column / 8) of the row.
bool ModuleIsSet(const zint_symbol* s, int row, int column) {
    return (s->encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

}  // namespace

BarcodeSymbol EncodeBarcode(BarcodeType type, const std::string& data) {
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) throw ELayoutError("sem memória para o código de barras");
    sym->symbology = Symbology(type);
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = 0;
    if (type == BarcodeType::QRCode) sym->option_1 = 2;  // error correction level M
    if (type == BarcodeType::EAN13 && data.size() != 12 && data.size() != 13)
        throw ELayoutError("EAN-13 pede 12 dígitos (ou 13 com o verificador), recebeu \"" + data +
                           "\"");
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.data()),
                             static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR)
        throw ELayoutError("dados \"" + data + "\" inválidos: " + std::string(sym->errtxt));

    BarcodeSymbol out;
    out.width = sym->width;
    out.height = type == BarcodeType::QRCode ? sym->rows : 1;
    // Dark modules row by row, runs of adjacent modules merged into one rectangle; linear
    // codes have one row that stands for the whole height.
    int rows = type == BarcodeType::QRCode ? sym->rows : 1;
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        while (c < sym->width) {
            if (!ModuleIsSet(sym.get(), r, c)) {
                ++c;
                continue;
            }
            int start = c;
            while (c < sym->width && ModuleIsSet(sym.get(), r, c)) ++c;
            out.bars.push_back({static_cast<double>(start), static_cast<double>(r),
                                static_cast<double>(c - start), 1.0});
        }
    }
    out.text = reinterpret_cast<const char*>(sym->text);
    if (out.text.empty()) out.text = data;
    return out;
}

}  // namespace qv::report

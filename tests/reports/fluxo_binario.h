#pragma once
// Writes Delphi component streams in the binary form, byte by byte, so tests can build the
// layouts of the ERP's desktop designer by hand: each call appends what the format puts there.
//
//     FluxoBinario f;
//     f.Objeto("TppReport", "ppReport1").Prop("Units").Ident("utMillimeters").Fim()  // properties
//      .Objeto("TppDetailBand", "ppDetailBand1").Fim().Fim()                          // a child
//      .Fim();                                                                        // children
#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

class FluxoBinario {
public:
    FluxoBinario() : b_("TPF0") {}

    // An object's head; flags 0xF0 | 1 inherited, 2 child position, 4 inline.
    FluxoBinario& Objeto(const std::string& classe, const std::string& nome, int flags = 0,
                         int posicao = 0);
    // The end of a property list, of a list of children, of a list or a collection.
    FluxoBinario& Fim();
    FluxoBinario& Prop(const std::string& nome);

    FluxoBinario& Int8(int8_t v);
    FluxoBinario& Int16(int16_t v);
    FluxoBinario& Int32(int32_t v);
    FluxoBinario& Int64(int64_t v);
    FluxoBinario& Extended(double v);  // normal numbers and zero
    FluxoBinario& Double(double v);
    FluxoBinario& Single(float v);
    FluxoBinario& Currency(int64_t dezMilesimos);
    FluxoBinario& Date(double v);
    FluxoBinario& Str(const std::string& bytes);   // short string, bytes as given
    FluxoBinario& LStr(const std::string& bytes);  // long string, bytes as given
    FluxoBinario& WStr(const std::u16string& v);
    FluxoBinario& Utf8(const std::string& v);
    FluxoBinario& Ident(const std::string& v);
    FluxoBinario& Bool(bool v);
    FluxoBinario& Set(const std::vector<std::string>& elementos);
    FluxoBinario& Lista();  // then values, then Fim()
    FluxoBinario& Binario(const std::string& bytes);
    FluxoBinario& Nil();
    FluxoBinario& Colecao();             // then Item()s, then Fim()
    FluxoBinario& Item(int ordem = -1);  // then Prop()s, then Fim()
    FluxoBinario& Bytes(const std::string& bytes);

    const std::string& str() const { return b_; }

private:
    void Le(uint64_t v, int n);
    void Curta(const std::string& s);
    std::string b_;
};

}  // namespace qv::test

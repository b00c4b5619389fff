#include "scripthost/classes_imagem.h"

namespace qv {

namespace {

// constructor Create: the executor makes the object with the class's own constructor.
TMetodoInfo CriarSemDono() {
    TMetodoInfo m;
    m.nome = "Create";
    m.tipoMetodo = TTipoMetodo::Constructor;
    m.invocar = [](void*, std::vector<script::Value>&) { return script::Value::Int(0); };
    return m;
}

}  // namespace

const TClasseInfo& ClasseTBitmap() {
    using B = TBitmap;
    static const TClasseInfo info =
        TDeclaracaoClasse<B>("TBitmap", nullptr)
            .MetodoManual(CriarSemDono())
            .Prop<int32_t>(
                "Width", +[](B& b) { return b.Width(); })
            .Prop<int32_t>(
                "Height", +[](B& b) { return b.Height(); })
            .Prop<bool>(
                "Empty", +[](B& b) { return b.Empty(); })
            .Metodo("LoadFromFile", &B::LoadFromFile, {P("FileName", TModoParametro::Const)})
            .Metodo("SaveToFile", &B::SaveToFile, {P("FileName", TModoParametro::Const)})
            .Construir();
    return info;
}

const TClasseInfo& ClasseTPicture() {
    using F = TPicture;
    static const TClasseInfo info =
        TDeclaracaoClasse<F>("TPicture", nullptr)
            .MetodoManual(CriarSemDono())
            .Prop<TBitmap*>(
                "Bitmap", +[](F& f) { return f.Bitmap(); },
                +[](F& f, TBitmap* b) { f.SetBitmap(b); })
            .Prop<int32_t>(
                "Width", +[](F& f) { return f.Width(); })
            .Prop<int32_t>(
                "Height", +[](F& f) { return f.Height(); })
            .Metodo("LoadFromFile", &F::LoadFromFile, {P("FileName", TModoParametro::Const)})
            .Metodo("SaveToFile", &F::SaveToFile, {P("FileName", TModoParametro::Const)})
            .Construir();
    return info;
}

}  // namespace qv

// The report engine against Python's ReportLab on the same report: 10,000 sales grouped by
// day, a header and a footer with the day's sum per group, five columns, about 200 pages with
// "Página X de Y". Both lay the report out and write the PDF with embedded Liberation fonts;
// neither is timed reading its data. The machine is shared, so the comparison is made on
// processor time (each side's own), the elapsed times are reported beside it.
//
//   BM_Relatorio10k     our engine: layout, drawing and writing the PDF
//   BM_ReportLab10k     reportlab_vendas.py on the same rows (its own processor time, without
//                       start-up and reading the rows)
//   BM_Comparacao       both in turn; fails when ours takes more than 0.5 of ReportLab's time
//   BM_Memoria100k      100,000 rows in a process of their own; fails when its peak resident
//                       memory reaches 150 MB
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dataset/client_dataset.h"
#include "platform/datetime.h"
#include "platform/number_mask.h"
#include "reports/engine.h"
#include "reports/render.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace qv;
using namespace qv::report;

const char* kClientes[] = {"Padaria Pão Quente Ltda",  "José da Conceição",
                           "Maria Antônia Gonçalves",  "Mercado São João",
                           "Distribuidora Açaí Norte", "Farmácia Boa Saúde",
                           "Auto Peças Irmãos Souza",  "Restaurante Sabor de Minas"};
const char* kVendedores[] = {"Ana", "Bruno", "Carla", "Diego", "Elisa"};

// `linhas` sales over consecutive days, 200 a day, in date order.
std::unique_ptr<TClientDataSet> Vendas(int linhas) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add("DATA", ftDate);
    ds->FieldDefs().Add("PEDIDO", ftInteger);
    ds->FieldDefs().Add("CLIENTE", ftString, 60);
    ds->FieldDefs().Add("VENDEDOR", ftString, 30);
    ds->FieldDefs().Add("VALOR", ftFloat);
    ds->CreateDataSet();
    ds->FieldByName("VALOR").SetDisplayFormat("#,##0.00");
    uint32_t r = 12345;
    TDateTime dia = EncodeDate(2024, 1, 1);
    for (int i = 0; i < linhas; ++i) {
        r = r * 1103515245u + 12345u;
        ds->Append();
        ds->FieldByName("DATA").SetAsDateTime(dia + i / 200);
        ds->FieldByName("PEDIDO").SetAsInteger(100000 + i);
        ds->FieldByName("CLIENTE").SetAsString(kClientes[(r >> 8) % 8]);
        ds->FieldByName("VENDEDOR").SetAsString(kVendedores[(r >> 16) % 5]);
        ds->FieldByName("VALOR").SetAsFloat(static_cast<double>((r >> 4) % 500000) / 100.0);
        ds->Post();
    }
    return ds;
}

Component Texto(const std::string& name, const std::string& text, double left, double width,
                TextAlign a = TextAlign::Left, bool bold = false) {
    Component c;
    c.type = ComponentType::Label;
    c.name = name;
    c.text = text;
    c.left = left;
    c.top = 0.5;
    c.width = width;
    c.height = 4;
    c.font.size = 8;
    c.font.bold = bold;
    c.alignment = a;
    return c;
}

Component Campo(const std::string& name, const std::string& field, double left, double width,
                TextAlign a = TextAlign::Left) {
    Component c = Texto(name, "", left, width, a);
    c.type = ComponentType::DBText;
    c.field = field;
    return c;
}

Layout LeiauteVendas() {
    Layout l;
    l.name = "Vendas por dia";
    l.page.marginTop = l.page.marginBottom = l.page.marginLeft = l.page.marginRight = 10;
    Section& s = l.main;
    s.pipeline = "Principal";
    s.pageHeader = Band{};
    s.pageHeader->height = 16;
    Component titulo = Texto("LBTITULO", "Vendas por dia", 0, 190, TextAlign::Center, true);
    titulo.font.size = 12;
    titulo.height = 6;
    s.pageHeader->components.push_back(titulo);
    struct Coluna {
        const char* campo;
        const char* titulo;
        double left, width;
        TextAlign a;
    };
    const Coluna colunas[] = {{"DATA", "Data", 0, 20, TextAlign::Left},
                              {"PEDIDO", "Pedido", 22, 16, TextAlign::Right},
                              {"CLIENTE", "Cliente", 42, 70, TextAlign::Left},
                              {"VENDEDOR", "Vendedor", 115, 35, TextAlign::Left},
                              {"VALOR", "Valor", 155, 35, TextAlign::Right}};
    for (const Coluna& c : colunas) {
        Component cap = Texto(std::string("LB") + c.campo, c.titulo, c.left, c.width, c.a, true);
        cap.top = 10;
        s.pageHeader->components.push_back(cap);
        s.detail.components.push_back(
            Campo(std::string("DB") + c.campo, c.campo, c.left, c.width, c.a));
    }
    Component linha;
    linha.type = ComponentType::Line;
    linha.name = "LNHEADER";
    linha.width = 190;
    linha.height = 1;
    linha.top = 15;
    s.pageHeader->components.push_back(linha);
    s.detail.height = 4.5;
    Group g;
    g.name = "DIA";
    g.field = "DATA";
    g.header.height = 6;
    g.header.components.push_back(Texto("LBDIA", "Dia:", 0, 10, TextAlign::Left, true));
    Component dia = Campo("DBDIA", "DATA", 10, 30);
    dia.font.bold = true;
    g.header.components.push_back(dia);
    g.footer.height = 7;
    g.footer.components.push_back(
        Texto("LBTOTALDIA", "Total do dia", 115, 35, TextAlign::Left, true));
    Component soma = Campo("CLTOTALDIA", "VALOR", 155, 35, TextAlign::Right);
    soma.type = ComponentType::Calc;
    soma.calcType = CalcType::Sum;
    soma.resetScope = ResetScope::Group;
    soma.resetGroup = "DIA";
    soma.font.bold = true;
    g.footer.components.push_back(soma);
    s.groups.push_back(g);
    s.pageFooter = Band{};
    s.pageFooter->height = 6;
    Component pagina;
    pagina.type = ComponentType::SystemVariable;
    pagina.name = "SVPAGINA";
    pagina.variable = SystemVariableType::PageSetDesc;
    pagina.left = 130;
    pagina.top = 1;
    pagina.width = 60;
    pagina.height = 4;
    pagina.font.size = 8;
    pagina.alignment = TextAlign::Right;
    s.pageFooter->components.push_back(pagina);
    return l;
}

size_t Gerar(TClientDataSet& dados, const std::string& pdf) {
    Pipelines p;
    p.Add("Principal", &dados);
    FontCache fonts;
    RunOptions o;
    o.now = Now();
    Document doc = LayOut(LeiauteVendas(), p, fonts, o);
    PdfMetadata meta;
    meta.title = "Vendas por dia";
    WritePdfFile(doc, fonts, meta, pdf);
    return doc.pages.size();
}

std::string Pasta() {
    static const std::string dir = [] {
        std::string d =
            (fs::temp_directory_path() / ("qv-bench-relatorio-" + std::to_string(getpid())))
                .string();
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The rows as the Python script reads them: one sale a line, fields separated by tabs.
std::string ArquivoDados(TClientDataSet& dados) {
    std::string path = Pasta() + "/vendas.tsv";
    std::ofstream out(path);
    for (dados.First(); !dados.Eof(); dados.Next())
        out << FormatFloat("0", dados.FieldByName("DATA").AsDateTime()) << '\t'
            << dados.FieldByName("PEDIDO").AsInteger() << '\t'
            << dados.FieldByName("CLIENTE").AsString() << '\t'
            << dados.FieldByName("VENDEDOR").AsString() << '\t'
            << FormatFloat("0.00", dados.FieldByName("VALOR").AsFloat(), {'.', ','}) << '\n';
    return path;
}

// Runs a program; its standard output.
std::string Rodar(const std::vector<std::string>& args, long* maxRssKb = nullptr) {
    std::string out = Pasta() + "/saida.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return {};
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    if (maxRssKb) *maxRssKb = ru.ru_maxrss;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Tempos {
    double cpu = 0, total = 0;  // seconds
};

Tempos ReportLab(const std::string& dados) {
    std::string out = Rodar({"/usr/bin/python3",
                             std::string(QV_SOURCE_DIR) + "/bench/reports/reportlab_vendas.py",
                             dados, Pasta() + "/reportlab.pdf"});
    Tempos t;
    std::sscanf(out.c_str(), "%lf %lf", &t.cpu, &t.total);
    return t;
}

double CpuDaThread() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_Relatorio10k(benchmark::State& state) {
    auto dados = Vendas(10000);
    size_t paginas = 0;
    for (auto _ : state) paginas = Gerar(*dados, Pasta() + "/vendas.pdf");
    state.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_Relatorio10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportLab10k(benchmark::State& state) {
    auto dados = Vendas(10000);
    std::string arquivo = ArquivoDados(*dados);
    for (auto _ : state) {
        Tempos t = ReportLab(arquivo);
        if (t.cpu <= 0)
            state.SkipWithError("reportlab_vendas.py falhou (python3-reportlab instalado?)");
        state.SetIterationTime(t.cpu);
        state.counters["decorrido_ms"] = t.total * 1000;
    }
}
BENCHMARK(BM_ReportLab10k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Comparacao(benchmark::State& state) {
    auto dados = Vendas(10000);
    std::string arquivo = ArquivoDados(*dados);
    double nosso = 1e9, deles = 1e9, nossoTotal = 1e9, delesTotal = 1e9;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = CpuDaThread();
        Gerar(*dados, Pasta() + "/vendas.pdf");
        nosso = std::min(nosso, CpuDaThread() - c0);
        nossoTotal =
            std::min(nossoTotal,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        Tempos t = ReportLab(arquivo);
        deles = std::min(deles, t.cpu);
        delesTotal = std::min(delesTotal, t.total);
    }
    state.counters["nosso_cpu_ms"] = nosso * 1000;
    state.counters["reportlab_cpu_ms"] = deles * 1000;
    state.counters["nosso_decorrido_ms"] = nossoTotal * 1000;
    state.counters["reportlab_decorrido_ms"] = delesTotal * 1000;
    state.counters["razao"] = nosso / deles;
    if (deles <= 0)
        state.SkipWithError("reportlab_vendas.py falhou");
    else if (nosso > 0.5 * deles)
        state.SkipWithError("mais de 0,5 do tempo do ReportLab");
}
BENCHMARK(BM_Comparacao)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Memoria100k(benchmark::State& state) {
    long kb = 0;
    for (auto _ : state) {
        std::string out = Rodar({"/proc/self/exe", "--memoria-100k", Pasta() + "/grande.pdf"}, &kb);
        state.counters["paginas"] = std::atof(out.c_str());
    }
    state.counters["rss_mb"] = kb / 1024.0;
    if (kb >= 150 * 1024) state.SkipWithError("pico de memória residente de 150 MB ou mais");
}
BENCHMARK(BM_Memoria100k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--memoria-100k") == 0) {
        auto dados = Vendas(100000);
        std::printf("%zu\n", Gerar(*dados, argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Pasta());
    return 0;
}

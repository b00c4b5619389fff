#include "pdf_ferramentas.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace qv::test {

std::string Executar(const std::vector<std::string>& args) {
    TempDir dir;
    std::string out = dir.file("saida.txt");
    pid_t pid = StartProcess(args, out);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string text = ReadFile(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " falhou: " << text;
    return text;
}

std::string TextoPdf(const std::string& pdf) {
    return Executar({"/usr/bin/pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"});
}

std::vector<std::string> PaginasPdf(const std::string& pdf) {
    std::string all = TextoPdf(pdf);
    std::vector<std::string> pages;
    std::string cur;
    for (char c : all) {
        if (c == '\f') {
            pages.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) pages.push_back(cur);
    return pages;
}

std::map<std::string, std::string> InfoPdf(const std::string& pdf) {
    std::istringstream in(Executar({"/usr/bin/pdfinfo", "-enc", "UTF-8", pdf}));
    std::map<std::string, std::string> info;
    for (std::string line; std::getline(in, line);) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        info[line.substr(0, colon)] = value;
    }
    return info;
}

std::string LerQrCode(const std::string& pdf) {
    TempDir dir;
    std::string prefix = dir.file("pagina");
    // The top of the first page is enough for the tests' codes, and quicker to scan.
    Executar({"/usr/bin/pdftoppm", "-r", "200", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W",
              "1654", "-H", "900", "-png", "-singlefile", pdf, prefix});
    return Executar({"/usr/bin/zbarimg", "--quiet", "--raw", "--nodbus", prefix + ".png"});
}

}  // namespace qv::test

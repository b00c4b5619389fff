// quorvanescript: runs or checks script files outside the service.
//   quorvanescript run FILE [-pathdb PATH -userdb USER -passdb PASS]
//   quorvanescript check FILE...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "script/script.h"

namespace {

// Reads the whole file as raw bytes, drops a leading UTF-8 byte order mark, then passes the rest
// through qv::AnyToUtf8. It returns false only when the file cannot be opened.
bool ReadSource(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    if (out.size() >= 3 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
    out = qv::AnyToUtf8(out);
    return true;
}

int Usage() {
    std::cerr << "Uso: quorvanescript run ARQUIVO [-pathdb CAMINHO -userdb USUARIO -passdb SENHA]\n"
                 "     quorvanescript check ARQUIVO...\n";
    // This status is returned for every malformed command line, apart from 1 (read or compile
    // error) and 2 (error while running).
    return 64;
}

// Writes "path: message" to stderr when the file cannot be read, or "path:pos: message" when
// compilation fails.
bool CompileFile(const std::string& path, qv::script::Script& script) {
    std::string src;
    if (!ReadSource(path, src)) {
        std::cerr << path << ": não foi possível ler o arquivo\n";
        return false;
    }
    script.SetSource(src);
    if (!script.Compile()) {
        std::cerr << path << ":" << script.ErrorPos() << ": " << script.ErrorMsg() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    if (args[0] == "check") {
        if (args.size() < 2) return Usage();
        bool ok = true;
        for (size_t i = 1; i < args.size(); ++i) {
            // Each file is compiled into its own Script.
            qv::script::Script script;
            // CompileFile is called before `&& ok`, so every file is still compiled and reported
            // after an earlier one fails. Once ok is false it stays false.
            ok = CompileFile(args[i], script) && ok;
        }
        return ok ? 0 : 1;
    }
    if (args[0] != "run" || args.size() < 2) return Usage();
    // Options after FILE must come as name-value pairs, and only the three names are accepted.
    // "run a.pas -userdb" fails because i + 1 equals the size. The values are not read here.
    for (size_t i = 2; i < args.size(); i += 2) {
        if ((args[i] != "-pathdb" && args[i] != "-userdb" && args[i] != "-passdb") || i + 1 >= args.size())
            return Usage();
    }
    qv::script::Script script;
    if (!CompileFile(args[1], script)) return 1;
    try {
        script.Execute();
    } catch (const std::exception& e) {
        // Flushes what the script wrote to stdout before the error line goes to stderr.
        std::fflush(stdout);
        std::cerr << args[1] << ":" << script.ErrorPos() << ": " << e.what() << "\n";
        return 2;
    }
    return 0;
}

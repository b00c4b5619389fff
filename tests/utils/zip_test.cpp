#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "utils/arquivo_utils.h"
#include "utils/file_errors.h"
#include "utils/zip_writer.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string Shell(const std::string& command) { return test::RunCommand(command).output; }

// One line per entry as Python's zipfile reads it: name|size|method|utf8 flag|date-time|
// content check, after the archive's own CRC test.
std::string PythonListing(const std::string& zip) {
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "bad = z.testzip()\n"
        "print('crc:' + str(bad))\n"
        "for i in z.infolist():\n"
        "    data = z.open(i).read()\n"
        "    print('%s|%d|%d|%d|%04d-%02d-%02d %02d:%02d:%02d|%d' % ((i.filename, i.file_size,\n"
        "          i.compress_type, (i.flag_bits >> 11) & 1) + i.date_time + (len(data),)))\n";
    const std::string py = fs::path(zip).parent_path() / "listar.py";
    WriteFile(py, script);
    return Shell("python3 '" + py + "' '" + zip + "' 2>&1");
}

void SetMtime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    utimbuf times{std::mktime(&t), std::mktime(&t)};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

class Zip : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "a");
        fs::create_directories(dir.path() / "b");
        WriteFile(dir.file("a/x.txt"), "primeiro");
        WriteFile(dir.file("b/x.txt"), "o segundo x");
        WriteFile(dir.file("a/relatório ção.txt"), std::string(5000, 'z'));
        std::string binary;
        for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 2654435761u) >> 24);
        WriteFile(dir.file("b/dados.bin"), binary);
        WriteFile(dir.file("b/vazio"), "");
        SetMtime(dir.file("a/x.txt"), 2023, 6, 15, 10, 20, 30);
        SetMtime(dir.file("b/x.txt"), 2001, 1, 2, 3, 4, 6);
        SetMtime(dir.file("a/relatório ção.txt"), 2024, 2, 29, 23, 59, 58);
        SetMtime(dir.file("b/dados.bin"), 1975, 5, 5, 5, 5, 5);  // before DOS time
        SetMtime(dir.file("b/vazio"), 2020, 12, 31, 0, 0, 0);
    }

    TempDir dir;
    TQor_ArquivoUtils utils;
};

TEST_F(Zip, EntriesReadBackByPythonAndUnzip) {
    const std::string zip = dir.file("saida.zip");
    WriteFile(zip, "an old file of the same name");
    const std::string base = dir.path().string();
    utils.CompactarArquivos(zip,
                            {base + "/a/x.txt", base + "\\b\\x.txt", base + "/a/relatório ção.txt",
                             base + "/b/dados.bin", base + "/b/vazio"});
    EXPECT_EQ(PythonListing(zip),
              "crc:None\n"
              "x.txt|8|8|1|2023-06-15 10:20:30|8\n"
              "x.txt|11|8|1|2001-01-02 03:04:06|11\n"
              "relatório ção.txt|5000|8|1|2024-02-29 23:59:58|5000\n"
              "dados.bin|70000|8|1|1980-01-01 00:00:00|70000\n"
              "vazio|0|8|1|2020-12-31 00:00:00|0\n");
    const std::string listing = Shell("LC_ALL=C.UTF-8 unzip -l '" + zip + "'");
    EXPECT_NE(listing.find("relatório ção.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("5 files"), std::string::npos) << listing;
    EXPECT_NE(Shell("unzip -tq '" + zip + "'").find("No errors detected"), std::string::npos);
    // Duplicates keep their own contents.
    EXPECT_EQ(Shell("cd '" + base +
                    "' && python3 -c \"import zipfile; z = zipfile.ZipFile('saida.zip');"
                    " print([z.open(i).read().decode() for i in z.infolist()[:2]])\""),
              "['primeiro', 'o segundo x']\n");
}

TEST_F(Zip, EmptyListGivesAnEmptyArchive) {
    const std::string zip = dir.file("vazio.zip");
    utils.CompactarArquivos(zip, {});
    EXPECT_EQ(PythonListing(zip), "crc:None\n");
    EXPECT_EQ(fs::file_size(zip), 22u);
}

TEST_F(Zip, UnreadableFileStopsButKeepsTheEntriesBefore) {
    const std::string zip = dir.file("parcial.zip");
    const std::string base = dir.path().string();
    try {
        utils.CompactarArquivos(zip,
                                {base + "/a/x.txt", base + "/nao/existe.txt", base + "/b/x.txt"});
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("/nao/existe.txt"), std::string::npos);
    }
    EXPECT_EQ(PythonListing(zip), "crc:None\nx.txt|8|8|1|2023-06-15 10:20:30|8\n");
    EXPECT_THROW(utils.CompactarArquivos(zip, {base + "/a"}), EFOpenError);  // a folder
    EXPECT_EQ(PythonListing(zip), "crc:None\n");
    // The archive itself cannot go into the archive (it would grow while read).
    EXPECT_THROW(utils.CompactarArquivos(zip, {base + "/a/x.txt", zip}), EFOpenError);
    EXPECT_EQ(PythonListing(zip), "crc:None\nx.txt|8|8|1|2023-06-15 10:20:30|8\n");
    EXPECT_THROW(utils.CompactarArquivos(dir.file("nao/existe.zip"), {}), EFCreateError);
}

TEST_F(Zip, Zip64RecordsAreReadable) {
    const std::string zip = dir.file("z64.zip");
    {
        ZipWriter w(zip, /*force_zip64=*/true);
        w.AddFile(dir.file("b/dados.bin"), "dados.bin");
        w.AddFile(dir.file("b/vazio"), "vazio");
        w.Close();
    }
    EXPECT_EQ(PythonListing(zip),
              "crc:None\n"
              "dados.bin|70000|8|1|1980-01-01 00:00:00|70000\n"
              "vazio|0|8|1|2020-12-31 00:00:00|0\n");
    EXPECT_NE(Shell("unzip -tq '" + zip + "'").find("No errors detected"), std::string::npos);
}

}  // namespace
}  // namespace qv

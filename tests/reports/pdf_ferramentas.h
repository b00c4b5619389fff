#pragma once
// Reading the PDFs the tests make with poppler's tools (and a QR code with zbar), the way a
// person would check a report.
#include <map>
#include <string>
#include <vector>

namespace qv::test {

// Runs a program and returns what it printed; fails the test when it exits with an error.
std::string Executar(const std::vector<std::string>& args);
// pdftotext -layout: the text in reading order, pages separated by form feeds.
std::string TextoPdf(const std::string& pdf);
// The text of each page.
std::vector<std::string> PaginasPdf(const std::string& pdf);
// pdfinfo's fields ("Title", "Author", "Subject", "Pages"...).
std::map<std::string, std::string> InfoPdf(const std::string& pdf);
// The barcodes and QR codes zbarimg reads at the top of the first page
// (rendered at 200 dpi), one a line.
std::string LerQrCode(const std::string& pdf);

}  // namespace qv::test

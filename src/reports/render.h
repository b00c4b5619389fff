#pragma once
// Draws a laid-out document with cairo: a PDF with its fonts embedded and its text as real,
// searchable text. Consecutive texts of one font, colour and baseline are drawn as one run of
// glyphs, which keeps a long report quick.
#include <string>

#include "reports/document.h"
#include "reports/fonts.h"

namespace qv::report {

struct PdfMetadata {
    std::string title;
    std::string author;
    std::string subject;
    std::string creator = "Quorvane";
};

// The PDF's bytes.
std::string RenderPdf(const Document& doc, FontCache& fonts, const PdfMetadata& meta);

// Writes the PDF to `path` through a temporary file beside it, renamed into place once the
// whole document is written: a failure never leaves a truncated file under that name. A new
// file gets the mode the process's umask gives; a file it replaces keeps its mode (and its
// owner and group where the process may keep them). A file the process could not have written
// in place (read-only, another user's) is not replaced. EInOutError naming the path when it
// cannot be written.
void WritePdfFile(const Document& doc, FontCache& fonts, const PdfMetadata& meta,
                  const std::string& path);

// Checks that a PDF can be written at `path` (not empty, its folder exists and takes a new
// file, a file already there may be replaced) without writing it; EInOutError naming the path
// otherwise.
void CheckPdfPath(const std::string& path);

}  // namespace qv::report

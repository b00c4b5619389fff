/*
 * Turns a laid-out report document into a PDF with cairo. A painter walks each page's operations:
 * it draws shapes and images directly, batches runs of plain glyphs, and falls back to Pango for
 * text the font cannot cover. Draw wraps the painter around a PDF stream surface whose output goes
 * either to a string or to a buffered file sink. Writing a file first checks the path and draws
 * into a hidden temporary file beside it. It then gives that file the replaced file's mode and
 * owner where possible and renames it into place only when every step succeeded, removing the
 * temporary otherwise.
 */
#include "reports/render.h"

#include <cairo-pdf.h>
#include <fcntl.h>
#include <pango/pangocairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/exception.h"
#include "reports/stop_request.h"

namespace qv::report {

namespace {

void SetColor(cairo_t* cr, uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         (c & 0xFF) / 255.0);
}

// Dash lengths scale with the pen width, held at 0.5 or more so that a hairline still shows a
// pattern: width 2 gives dashes of 6 with gaps of 4, and dots of 2. A style outside the three
// keeps the dash set by the previous call on the context.
void SetPen(cairo_t* cr, const Op& op) {
    cairo_set_line_width(cr, op.penWidth);
    double w = std::max<double>(op.penWidth, 0.5);
    switch (static_cast<PenStyle>(op.penStyle)) {
        case PenStyle::Solid: cairo_set_dash(cr, nullptr, 0, 0); break;
        case PenStyle::Dash: {
            double d[] = {3 * w, 2 * w};
            cairo_set_dash(cr, d, 2, 0);
            break;
        }
        case PenStyle::Dot: {
            double d[] = {w, w};
            cairo_set_dash(cr, d, 2, 0);
            break;
        }
    }
}

// One painter per surface. It owns the cairo context, the Pango layout made on first need and the
// image surfaces it converts, and frees them in its destructor. Pending glyphs are flushed before
// anything else is drawn, so the document's drawing order is kept.
class Painter {
public:
    Painter(const Document& doc, FontCache& fonts, cairo_surface_t* surface)
        : doc_(doc), fonts_(fonts), surface_(surface), cr_(cairo_create(surface)) {}
    ~Painter() {
        if (layout_) g_object_unref(layout_);
        for (auto& [p, s] : images_) cairo_surface_destroy(s);
        cairo_destroy(cr_);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void DrawAll() {
        // A stop request is checked before each page, so drawing stops at a page boundary.
        StopCheck stop;
        for (const Page& page : doc_.pages) {
            stop.AtPage();
            // Each page sets its own size before it is drawn, so pages may differ from the first
            // page's size given at creation.
            cairo_pdf_surface_set_size(surface_, page.width, page.height);
            DrawPage(page);
            cairo_show_page(cr_);
        }
    }

private:
    // The op's font index selects the document's font, which the cache resolves; at() throws on an
    // index out of range.
    const FontFace& Face(uint16_t font) { return fonts_.Get(doc_.fonts.at(font)); }

    // Shows the batched glyphs in one call with the run's face and colour, then starts a new run;
    // it does nothing when the batch is empty.
    void Flush() {
        if (glyphs_.empty()) return;
        cairo_set_scaled_font(cr_, run_face_->scaledFont());
        SetColor(cr_, run_color_);
        cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
        glyphs_.clear();
        run_face_ = nullptr;
    }

    // Underline and strike-out are filled rectangles of the face's underline thickness, centred on
    // the underline position below the baseline and on the strike-out position above it. Pending
    // glyphs go out first so that the lines are drawn over them.
    void Decorations(const FontFace& face, const Op& op, double x, double y, double w) {
        if (!(op.flags & (kUnderline | kStrikeout)) || w <= 0) return;
        Flush();
        SetColor(cr_, op.color);
        double t = face.underlineThickness();
        if (op.flags & kUnderline)
            cairo_rectangle(cr_, x, y + face.underlinePosition() - t / 2, w, t);
        if (op.flags & kStrikeout)
            cairo_rectangle(cr_, x, y - face.strikethroughPosition() - t / 2, w, t);
        cairo_fill(cr_);
    }

    // Fallback text is laid out by Pango, which can substitute fonts. Other text joins the glyph
    // batch, which is flushed first whenever the face, colour or baseline changes.
    void Text(const Op& op, std::string_view text, double x, double y) {
        const FontFace& face = Face(op.font);
        if (op.flags & kFallback) {
            Flush();
            // The layout is made once and reused. A resolution of 72 makes Pango's points equal
            // the PDF's units, and hinting is off so glyphs are not snapped to a device grid.
            if (!layout_) {
                layout_ = pango_cairo_create_layout(cr_);
                PangoContext* ctx = pango_layout_get_context(layout_);
                pango_cairo_context_set_resolution(ctx, 72.0);
                cairo_font_options_t* options = cairo_font_options_create();
                cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
                cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
                pango_cairo_context_set_font_options(ctx, options);
                cairo_font_options_destroy(options);
                pango_layout_context_changed(layout_);
            }
            pango_layout_set_font_description(layout_, face.description());
            pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
            SetColor(cr_, op.color);
            // Pango places the top of the layout at the current point, so the baseline offset is
            // subtracted to put the text's baseline at y.
            cairo_move_to(cr_, x, y - pango_layout_get_baseline(layout_) / double(PANGO_SCALE));
            pango_cairo_show_layout(cr_, layout_);
        } else {
            if (run_face_ != &face || run_color_ != op.color || run_y_ != y) Flush();
            run_face_ = &face;
            run_color_ = op.color;
            run_y_ = y;
            face.AppendGlyphs(text, x, y, glyphs_);
        }
        // Decorations span op.w, which deferred text sets to its measured width; plain text uses
        // the op's own width.
        Decorations(face, op, x, y, op.w);
    }

    // Each picture is converted once per painter and reused for every op that draws it, keyed by
    // its address.
    cairo_surface_t* ImageSurface(const Picture& pic) {
        auto it = images_.find(&pic);
        if (it != images_.end()) return it->second;
        // cairo rows may be padded, so each row is reached through the stride, while the source
        // rows are packed at width * 4 bytes.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int yy = 0; yy < pic.height; ++yy) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(yy) * stride);
            const uint8_t* src = pic.rgba.data() + static_cast<size_t>(yy) * pic.width * 4;
            for (int xx = 0; xx < pic.width; ++xx) {
                uint32_t r = src[4 * xx], g = src[4 * xx + 1], b = src[4 * xx + 2],
                         a = src[4 * xx + 3];
                // Premultiplied, as cairo keeps it.
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
                // ARGB32 is one native-endian word per pixel, with alpha in the top byte.
                row[xx] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        // Tells cairo that the pixels were written directly into its buffer.
        cairo_surface_mark_dirty(s);
        if (!pic.jpeg.empty()) {
            // The PDF embeds the JPEG as it came, instead of its pixels.
            auto* copy = new std::string(pic.jpeg);  // freed by cairo through the callback
            cairo_surface_set_mime_data(
                s, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(copy->data()),
                copy->size(), [](void* p) { delete static_cast<std::string*>(p); }, copy);
        }
        images_.emplace(&pic, s);
        return s;
    }

    void DrawPage(const Page& page) {
        for (const Op& op : page.ops) {
            switch (op.type) {
                case OpType::Text: Text(op, page.TextOf(op), op.x, op.y); break;
                // Deferred text is known only when the page is drawn, so it is measured and
                // aligned within the op's box here. With a box at 100 of width 50 and text 20
                // wide, right alignment starts at 130 and centring at 115.
                case OpType::DeferredText: {
                    std::string s = doc_.DeferredText(page, op);
                    const FontFace& face = Face(op.font);
                    Op t = op;
                    // Any character the face lacks sends the whole string through Pango.
                    if (!face.Covers(s)) t.flags |= kFallback;
                    double w = face.Width(s);
                    double x = op.x;
                    if (static_cast<TextAlign>(op.align) == TextAlign::Right)
                        x = op.x + op.w - w;
                    else if (static_cast<TextAlign>(op.align) == TextAlign::Center)
                        x = op.x + (op.w - w) / 2;
                    t.w = static_cast<float>(w);
                    // op.y is the top of the box; adding the ascent gives the baseline.
                    Text(t, s, x, op.y + face.ascent());
                    break;
                }
                case OpType::Line:
                    Flush();
                    SetColor(cr_, op.color);
                    SetPen(cr_, op);
                    cairo_move_to(cr_, op.x, op.y);
                    cairo_line_to(cr_, op.x + op.w, op.y + op.h);
                    cairo_stroke(cr_);
                    break;
                case OpType::Rect:
                case OpType::RoundRect:
                case OpType::Ellipse: {
                    Flush();
                    if (op.type == OpType::Rect) {
                        cairo_rectangle(cr_, op.x, op.y, op.w, op.h);
                    } else if (op.type == OpType::Ellipse) {
                        cairo_save(cr_);
                        cairo_translate(cr_, op.x + op.w / 2.0, op.y + op.h / 2.0);
                        // The ellipse is drawn as a unit circle in scaled coordinates, and the
                        // 0.01 floor keeps the scale invertible when the width or height is zero.
                        // The path survives the restore, so the later fill and stroke use the
                        // unscaled pen.
                        cairo_scale(cr_, std::max(op.w / 2.0, 0.01), std::max(op.h / 2.0, 0.01));
                        cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
                        cairo_restore(cr_);
                    } else {
                        // The corner radius is a quarter of the shorter side and never above 8: a
                        // 20 by 100 box gets radius 5.
                        double r = std::min(std::min(op.w / 4.0, op.h / 4.0), 8.0);
                        double x = op.x, y = op.y, w = op.w, h = op.h;
                        cairo_new_sub_path(cr_);
                        cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
                        cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
                        cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
                        cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
                        cairo_close_path(cr_);
                    }
                    if (op.flags & kFill) {
                        SetColor(cr_, op.fillColor);
                        // The fill keeps the path when a stroke follows, so both use the same
                        // shape.
                        if (op.flags & kStroke)
                            cairo_fill_preserve(cr_);
                        else
                            cairo_fill(cr_);
                    }
                    if (op.flags & kStroke) {
                        SetColor(cr_, op.color);
                        SetPen(cr_, op);
                        cairo_stroke(cr_);
                    }
                    // Clears any path left over when neither flag is set.
                    cairo_new_path(cr_);
                    break;
                }
                case OpType::Image: {
                    Flush();
                    // op.begin indexes the document's images; an absent or empty picture draws
                    // nothing.
                    const auto& pic = doc_.images.at(op.begin);
                    if (!pic || pic->width <= 0 || pic->height <= 0) break;
                    cairo_surface_t* s = ImageSurface(*pic);
                    cairo_save(cr_);
                    cairo_translate(cr_, op.x, op.y);
                    // Scales the picture's pixels to the op's box, e.g. 200 pixels into 100 units
                    // gives a factor of 0.5.
                    cairo_scale(cr_, op.w / pic->width, op.h / pic->height);
                    cairo_set_source_surface(cr_, s, 0, 0);
                    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
                    cairo_paint(cr_);
                    cairo_restore(cr_);
                    break;
                }
            }
        }
        // Glyphs still batched at the end of the page are shown before the page is emitted.
        Flush();
    }

    const Document& doc_;
    FontCache& fonts_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    PangoLayout* layout_ = nullptr;
    std::vector<cairo_glyph_t> glyphs_;
    const FontFace* run_face_ = nullptr;
    uint32_t run_color_ = 0;
    double run_y_ = 0;
    std::map<const Picture*, cairo_surface_t*> images_;
};

// Only non-empty fields are set, so absent ones leave cairo's defaults in place.
void SetMetadata(cairo_surface_t* s, const PdfMetadata& meta) {
    if (!meta.title.empty())
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, meta.title.c_str());
    if (!meta.author.empty())
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_AUTHOR, meta.author.c_str());
    if (!meta.subject.empty())
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_SUBJECT, meta.subject.c_str());
    if (!meta.creator.empty())
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, meta.creator.c_str());
}

// Draws into a PDF surface writing through `write`; the surface's final status.
cairo_status_t Draw(const Document& doc, FontCache& fonts, const PdfMetadata& meta,
                    cairo_write_func_t write, void* closure) {
    // This is only the surface's initial size; DrawAll sets each page's own size anyway.
    double w = doc.pages.empty() ? 595 : doc.pages.front().width;
    double h = doc.pages.empty() ? 842 : doc.pages.front().height;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_pdf_surface_create_for_stream(write, closure, w, h), cairo_surface_destroy);
    SetMetadata(s.get(), meta);
    {
        Painter painter(doc, fonts, s.get());
        painter.DrawAll();  // a stop request leaves here, the surface freed on the way out
    }
    // Finishing writes the rest of the PDF through `write`; a write failure shows up in the
    // status.
    cairo_surface_finish(s.get());
    return cairo_surface_status(s.get());
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo hands its output over in many small pieces: they are gathered and written in large
// blocks.
struct FileSink {
    // Set by WriteToFile from the temporary file that WritePdfFile creates.
    int fd = -1;
    int error = 0;
    std::string buffer;

    // Retries after signal interruptions and short writes until everything is written; any other
    // error is kept in `error` and stops the loop.
    bool WriteAll(const char* data, size_t length) {
        while (length > 0) {
            ssize_t n = ::write(fd, data, length);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            data += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Flush() {
        bool ok = WriteAll(buffer.data(), buffer.size());
        buffer.clear();
        return ok;
    }
};

// Flushes once 65536 bytes have gathered; the remainder waits for the caller's final Flush.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* f = static_cast<FileSink*>(closure);
    f->buffer.append(reinterpret_cast<const char*>(data), length);
    if (f->buffer.size() >= (1u << 16) && !f->Flush()) return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
}

// An errno of 0 gives a fixed message instead of strerror's text.
std::string Reason(int err) { return err ? std::string(std::strerror(err)) : "erro de gravação"; }

}  // namespace

// Throws EInOutError with cairo's status text when drawing fails; otherwise returns the whole PDF
// in memory.
std::string RenderPdf(const Document& doc, FontCache& fonts, const PdfMetadata& meta) {
    std::string out;
    cairo_status_t st = Draw(doc, fonts, meta, AppendToString, &out);
    if (st != CAIRO_STATUS_SUCCESS)
        throw EInOutError(std::string("Erro ao gerar o PDF: ") + cairo_status_to_string(st));
    return out;
}

namespace {

// A file already at `path` is replaced only when this process could have written it in place:
// the rename that replaces it needs only the folder's permission, which must not override the
// file's own (a read-only file, or another user's). A process with every permission (root)
// still leaves alone a file without any write permission: someone made it read-only.
// Empty when it may be replaced; otherwise why not.
std::string ReplaceRefusal(const std::string& path, const struct stat& existing) {
    // A non-root process asks the kernel with its effective ids, so ownership and ACLs count. Root
    // is judged by the mode bits alone, because its access check would pass regardless.
    bool writable = ::geteuid() == 0 ? (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
                                     : ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    if (writable) return {};
    return "Não é possível gravar o PDF em \"" + path +
           "\": já existe um arquivo com esse nome que este usuário não pode alterar (somente "
           "leitura ou de outro usuário).";
}

// The regular file at `path`, when there is one.
std::optional<struct stat> ExistingFile(const std::string& path) {
    struct stat st {};
    // A missing path, or anything other than a regular file, counts as no existing file.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st;
}

// A new, empty file of a name of its own beside `path`, created as any new file of this
// process is (0666 less the umask); its descriptor, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& dir, const std::string& name, std::string& temp) {
    // The name is a dot, the target's name and 8 hex digits, in the target's folder, so the later
    // rename stays within one file system. O_EXCL makes a name already taken retry, up to 100
    // times, while any other failure returns at once.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        temp = (dir / ("." + name + suffix)).string();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // Every attempt collided with an existing name.
    errno = EEXIST;
    return -1;
}

}  // namespace

// Refuses an empty path, a folder, or an existing file that may not be replaced. It then proves
// the folder accepts new files by creating and removing a probe file. Each refusal is an
// EInOutError naming the path.
void CheckPdfPath(const std::string& path) {
    if (path.empty()) throw EInOutError("Caminho do PDF não informado.");
    std::filesystem::path p(path);
    if (std::filesystem::is_directory(p))
        throw EInOutError("Não é possível gravar o PDF em \"" + path + "\": é uma pasta.");
    if (auto existing = ExistingFile(path))
        if (std::string refusal = ReplaceRefusal(path, *existing); !refusal.empty())
            throw EInOutError(refusal);
    // A bare file name means the current folder.
    std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : ".";
    std::string probe = (dir / (".qv-pdf-XXXXXX")).string();
    int fd = ::mkstemp(probe.data());
    if (fd < 0)
        throw EInOutError("Não é possível gravar o PDF em \"" + path + "\": " + Reason(errno) +
                          ".");
    ::close(fd);
    ::unlink(probe.c_str());
}

void WritePdfFile(const Document& doc, FontCache& fonts, const PdfMetadata& meta,
                  const std::string& path) {
    // Checked here as well, so callers that skipped the early check get the same messages.
    CheckPdfPath(path);
    std::filesystem::path p(path);
    std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : ".";
    std::string temp;
    FileSink sink;
    sink.fd = CreateTemporary(dir, p.filename().string(), temp);
    sink.buffer.reserve(1u << 16);
    // errno here is the one CreateTemporary left.
    if (sink.fd < 0)
        throw EInOutError("Não é possível gravar o PDF em \"" + path + "\": " + Reason(errno) +
                          ".");
    cairo_status_t st = CAIRO_STATUS_SUCCESS;
    // A throw from drawing, such as a stop request, closes and removes the temporary before
    // passing on.
    try {
        st = Draw(doc, fonts, meta, WriteToFile, &sink);
    } catch (...) {
        ::close(sink.fd);
        ::unlink(temp.c_str());
        throw;
    }
    // No fsync: the rename is what keeps a half-written PDF from ever carrying the name; the
    // file system orders a replacing rename after the data it renames.
    bool ok = st == CAIRO_STATUS_SUCCESS && sink.Flush();
    // The file it replaces keeps its mode, and its owner and group where this process may give
    // them (only root gives a file to another user: otherwise the new file stays this
    // process's, as a file it creates would). Checked again now that the report is done: the
    // file may have changed while it ran.
    std::optional<struct stat> existing = ExistingFile(path);
    // Checked only when there is a finished file to put in place; a failed write is reported
    // further down instead.
    std::string refusal = ok && existing ? ReplaceRefusal(path, *existing) : std::string();
    if (!refusal.empty()) {
        ::close(sink.fd);
        ::unlink(temp.c_str());
        throw EInOutError(refusal);
    }
    if (ok && existing) {
        // fchown is attempted only when the owner or group differs from this process's.
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
            if (::fchown(sink.fd, existing->st_uid, existing->st_gid) != 0) {
                // Not this process's to give: the PDF is its own, as a new one would be.
            }
        }
        // Only the permission bits are carried over; set-id and sticky bits are not.
        if (::fchmod(sink.fd, existing->st_mode & 0777) != 0) {
            ok = false;
            sink.error = errno;
        }
    }
    // A close error can still report lost data, so it fails the write.
    if (::close(sink.fd) != 0 && ok) {
        ok = false;
        sink.error = errno;
    }
    // The rename replaces the old file in one step, so readers see either the old PDF or the new
    // one.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        sink.error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        // The message gives cairo's status when drawing failed without a system error, and the
        // errno text otherwise.
        std::string why = st != CAIRO_STATUS_SUCCESS && sink.error == 0
                              ? std::string(cairo_status_to_string(st))
                              : Reason(sink.error);
        throw EInOutError("Não foi possível gravar o PDF \"" + path + "\": " + why + ".");
    }
}

}  // namespace qv::report

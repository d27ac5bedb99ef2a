// Pictures of the drawing surface: the 640 x 200 surface and its text at 1280 x 960 pixels, as a
// 4:3 screen shows it (each surface pixel 2 wide and 4.8 tall), text in a monospace font.
#include <png.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "screen/front_ends.h"
#include "screen/picture.h"

namespace mesa {
namespace {

constexpr int PicWidth = PictureWidth;
constexpr int PicHeight = PictureHeight;
constexpr int GlyphW = PicWidth / TextCols;  // 16
constexpr int GlyphH = 38;                   // 960 / 25 = 38.4: cells take 38 or 39 rows
constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

int CellTop(int row) { return PictureRowOfTextRow(row); }

// Grey coverage of the printable ASCII characters, each rendered once to fill a 16 x 38 cell.
class GlyphSet {
 public:
  using Glyph = std::array<std::uint8_t, GlyphW * GlyphH>;

  // Both FreeType handles live only within this constructor; the rendered coverage is copied into
  // glyphs_, so nothing of the library is needed afterwards.
  GlyphSet() {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw SessionEnd("mesaform: cannot start FreeType", 2);
    if (FT_New_Face(lib, FontPath, 0, &face) != 0) {
      FT_Done_FreeType(lib);
      throw SessionEnd(std::string("mesaform: cannot load the font ") + FontPath, 2);
    }
    // Scale the font apart in x and y so that one advance is 16 pixels and ascender plus
    // descender are 38: the tall cells of the 4:3 screen.
    const double em = face->units_per_EM;
    const double advance = face->max_advance_width;
    // FreeType gives the descender as a negative number, so subtracting it yields the full span of
    // the font.
    const double height = face->ascender - face->descender;
    // Sizes are in 1/64 point, hence the factor 64, and at 72 dpi a point is one pixel. With an em
    // of 2048 units and an advance of 1024, the width asked for would be 16 * 2 = 32 pixels per
    // em, which makes the advance 16.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(GlyphW * em / advance * 64),
                     static_cast<FT_F26Dot6>(GlyphH * em / height * 64), 72, 72);
    const int baseline = static_cast<int>(std::lround(GlyphH * face->ascender / height));
    for (int ch = 32; ch < 127; ++ch) {
      Glyph& g = glyphs_[static_cast<std::size_t>(ch - 32)];
      g.fill(0);
      // A character that cannot be rendered stays blank, as its glyph was zeroed just before.
      if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      for (unsigned y = 0; y < bm.rows; ++y) {
        // bitmap_top counts upwards from the baseline, cell rows count downwards: with a baseline
        // of 30 and a bitmap_top of 22, the first bitmap row lands on cell row 8. Whatever sticks
        // out of the cell is cut off, which also keeps the index inside the glyph array.
        const int gy = baseline - slot->bitmap_top + static_cast<int>(y);
        if (gy < 0 || gy >= GlyphH) continue;
        for (unsigned x = 0; x < bm.width; ++x) {
          const int gx = slot->bitmap_left + static_cast<int>(x);
          if (gx < 0 || gx >= GlyphW) continue;
          g[static_cast<std::size_t>(gy * GlyphW + gx)] = bm.buffer[y * static_cast<unsigned>(bm.pitch) + x];
        }
      }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }

  const Glyph& For(char ch) const {
    const auto u = static_cast<unsigned char>(ch);
    // Anything outside 32..126 gets the "?" glyph, so the index stays within 0..94.
    return glyphs_[(u >= 32 && u < 127) ? u - 32 : '?' - 32];
  }

 private:
  std::array<Glyph, 95> glyphs_{};
};

const GlyphSet& Glyphs() {
  // Built at the first call. If the constructor throws, the static stays unbuilt and the next call
  // tries again.
  static const GlyphSet glyphs;
  return glyphs;
}

void Paint(const Screen& screen, std::vector<std::uint8_t>& image) {
  image.assign(static_cast<std::size_t>(PicWidth) * PicHeight, 0);
  for (int r = 0; r < PicHeight; ++r) {
    // In whole numbers: picture rows 0..4 show surface row 0, row 5 gives 25 / 24 = 1, and the
    // last row, 959, gives 4795 / 24 = 199.
    const int sy = r * 5 / 24;  // floor(r / 4.8)
    std::uint8_t* out = &image[static_cast<std::size_t>(r) * PicWidth];
    for (int x = 0; x < SurfaceWidth; ++x)
      if (screen.PixelAt(x, sy) != 0) out[2 * x] = out[2 * x + 1] = 255;
  }
  const GlyphSet& glyphs = Glyphs();
  for (int row = 1; row <= TextRows; ++row) {
    // Row 25 starts at (192 * 24 + 4) / 5 = 922, so its 38 glyph rows end exactly at 959. In a
    // cell that takes 39 rows, the last one gets no glyph pixels.
    const int top = CellTop(row);
    for (int col = 1; col <= TextCols; ++col) {
      // The stored character, not ShownChar: lines are already in the picture as pixels and must
      // not appear again as "-" or "|".
      const char ch = screen.At(row, col).ch;
      if (ch == ' ') continue;
      const auto& g = glyphs.For(ch);
      for (int y = 0; y < GlyphH && top + y < PicHeight; ++y) {
        std::uint8_t* out = &image[static_cast<std::size_t>(top + y) * PicWidth + (col - 1) * GlyphW];
        // The brighter value wins, so the empty parts of a glyph do not darken what is already
        // painted.
        for (int x = 0; x < GlyphW; ++x)
          out[x] = std::max(out[x], g[static_cast<std::size_t>(y * GlyphW + x)]);
      }
    }
  }
}

// Serves libpng as both its error pointer and its output pointer, so the callbacks below need no
// global state.
struct PngWriteFailure {
  std::string reason;
  std::string* bytes = nullptr;  // where the encoded file goes
};

// libpng requires that an error handler does not return. The message is copied first, then the
// jump lands at the setjmp in EncodePng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngWriteFailure*>(png_get_error_ptr(png));
  failure->reason = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng hands over the file in pieces, in order, so appending them builds the whole file.
void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* failure = static_cast<PngWriteFailure*>(png_get_io_ptr(png));
  failure->bytes->append(reinterpret_cast<const char*>(data), length);
}

void OnPngFlush(png_structp) {}

// Kept apart from the C++ objects of the caller: libpng reports errors with longjmp.
bool EncodePng(const std::vector<std::uint8_t>& image, PngWriteFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    failure.reason = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 on the way in and a nonzero value when OnPngError jumps back, so a failure in
  // the calls below ends in this branch, which frees both structures.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (failure.reason.empty()) failure.reason = "out of memory";
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &failure, OnPngWrite, OnPngFlush);
  png_set_compression_level(png, 3);
  // One byte per pixel without padding: this must match the layout of `image`, from which the loop
  // below takes rows PicWidth bytes apart.
  png_set_IHDR(png, info, PicWidth, PicHeight, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int r = 0; r < PicHeight; ++r)
    png_write_row(png, &image[static_cast<std::size_t>(r) * PicWidth]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

class PngFrontEnd : public FrontEnd {
 public:
  PngFrontEnd(std::unique_ptr<FrontEnd> inner, std::filesystem::path dir)
      : inner_(std::move(inner)), dir_(std::move(dir)) {}

  std::string ReadLine(const Screen& screen, int frame) override {
    // Questions asked in text mode leave no picture, so the frame numbers in the folder can have
    // gaps.
    if (screen.GraphicsMode() && writing_) {
      try {
        WriteScreenPng(screen, dir_ / ("frame-" + std::to_string(frame) + ".png"));
      } catch (const SessionEnd& e) {
        // A picture is a record of the session, not part of it: report once and go on.
        std::cerr << e.what() << "; no further pictures are written\n";
        writing_ = false;
      }
    }
    return inner_->ReadLine(screen, frame);
  }

  void Pause(const Screen& screen, int idleCount) override { inner_->Pause(screen, idleCount); }
  void ShowBeside(BesideKind what, std::string_view text) override { inner_->ShowBeside(what, text); }

 private:
  std::unique_ptr<FrontEnd> inner_;
  std::filesystem::path dir_;
  bool writing_ = true;
};

}  // namespace

// The first picture row whose surface row, floor(r / 4.8), belongs to the text row: ceil(38.4 * (row - 1)).
int PictureRowOfTextRow(int row) { return (192 * (row - 1) + 4) / 5; }

std::vector<std::uint8_t> PaintPicture(const Screen& screen) {
  std::vector<std::uint8_t> image;
  Paint(screen, image);
  return image;
}

std::string EncodePicturePng(const std::vector<std::uint8_t>& image) {
  std::string bytes;
  PngWriteFailure failure;
  failure.bytes = &bytes;
  // The size is checked before EncodePng, which indexes the rows without looking at it. A wrong
  // size leaves `reason` empty, and that selects the "wrong size" text.
  if (image.size() != static_cast<std::size_t>(PicWidth) * PicHeight || !EncodePng(image, failure))
    throw SessionEnd("mesaform: cannot encode a picture: " + (failure.reason.empty() ? std::string("wrong size") : failure.reason), 1);
  return bytes;
}

void WriteScreenPng(const Screen& screen, const std::filesystem::path& file) {
  // Encoded completely before the file is opened, so a failure in painting or encoding leaves an
  // existing file untouched.
  const std::string bytes = EncodePicturePng(PaintPicture(screen));
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr)
    throw SessionEnd("mesaform: cannot write " + file.string() + ": " + std::strerror(errno), 1);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Kept at once, because fclose may overwrite errno.
  const int err = errno;
  // fclose writes out what is still buffered, so a full disk may show only here.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::remove(file.c_str());
    throw SessionEnd("mesaform: cannot write " + file.string() + ": " + std::strerror(written ? errno : err), 1);
  }
}

std::unique_ptr<FrontEnd> MakePngFrontEnd(std::unique_ptr<FrontEnd> inner,
                                          const std::filesystem::path& dir) {
  std::error_code ec;
  // A folder that already exists is not an error, so pictures of an earlier run with the same
  // frame numbers are overwritten.
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    throw SessionEnd("mesaform: cannot use the picture folder " + dir.string() + ": " +
                         (ec ? ec.message() : std::string("not a folder")),
                     2);
  Glyphs();  // a missing font is reported now, not at the first picture
  return std::make_unique<PngFrontEnd>(std::move(inner), dir);
}

}  // namespace mesa

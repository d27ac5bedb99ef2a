// The picture of the drawing surface that --png writes and the terminal shows where it can show
// pixels: the 640 x 200 surface and its text at 1280 x 960 grey pixels, as a 4:3 screen shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace mesa {

inline constexpr int PictureWidth = 1280;
inline constexpr int PictureHeight = 960;

// First picture row of text row `row` (1..25; 26 gives the picture's height): text rows take
// 38 or 39 picture rows.
int PictureRowOfTextRow(int row);

// The picture of `screen`, PictureWidth grey levels (0 black, 255 white) per row, row by row.
// Throws SessionEnd when the font cannot be loaded.
std::vector<std::uint8_t> PaintPicture(const Screen& screen);

// A PaintPicture picture as the bytes of a PNG file. Throws SessionEnd when libpng fails.
std::string EncodePicturePng(const std::vector<std::uint8_t>& image);

}  // namespace mesa

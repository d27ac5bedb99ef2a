// The sizes of the planner's screen, which the screen, the dialogues and the file checks share:
// the 80 x 25 text grid and the 640 x 200 drawing surface under it.
#pragma once

namespace mesa {

inline constexpr int TextRows = 25;    // row 25 is kept for short messages
inline constexpr int TextCols = 80;
inline constexpr int ScrollRows = 24;  // a line feed on this row scrolls rows 1..24
inline constexpr int SurfaceWidth = 640;
inline constexpr int SurfaceHeight = 200;
inline constexpr int CellPixels = 8;   // a text cell covers 8 x 8 surface pixels

}  // namespace mesa

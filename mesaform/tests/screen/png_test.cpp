// Pictures of the drawing surface: size, where a surface pixel and a text cell land in the
// picture, and that --png writes a picture only for answers asked on the drawing surface.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "screen/front_ends.h"
#include "tests/screen/test_grey_png.h"

namespace mesa {
namespace {

namespace fs = std::filesystem;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "mesaform-png-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

using mesa::testing::Grey;
using mesa::testing::ReadGrey;

// The first building shape of the shape screen and its label.
void DrawShapeOne(Screen& scr) {
  scr.Cls();
  scr.SetGraphicsMode();
  scr.PenTo(50, 20);
  scr.Draw("R90 D30 L90 U30");
  scr.PrintAt(8, 11, "SEL. 1", false);
}

TEST_F(Pictures, SurfaceAtTwiceTheWidthAndFourPointEightTimesTheHeight) {
  std::istringstream in;
  std::ostringstream out;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  DrawShapeOne(scr);
  const fs::path file = dir_ / "shape.png";
  WriteScreenPng(scr, file);
  const Grey g = ReadGrey(file);
  ASSERT_EQ(g.width, 1280u);
  ASSERT_EQ(g.height, 960u);
  // Surface row 20 covers picture rows 96..100 (floor(r / 4.8) = 20), column 50 picture
  // columns 100 and 101: crisp, full white, nothing in between.
  for (int r = 96; r <= 100; ++r) {
    EXPECT_EQ(g.At(100, r), 255) << r;
    EXPECT_EQ(g.At(101, r), 255) << r;
  }
  EXPECT_EQ(g.At(100, 95), 0);
  EXPECT_EQ(g.At(101, 101), 255) << "the left side runs down from the corner";
  EXPECT_EQ(g.At(102, 101), 0) << "inside the outline";
  EXPECT_EQ(g.At(99, 98), 0);
  // "SEL. 1" at row 8, column 11: the cell spans picture columns 160..175 and rows 269..306.
  int lit = 0;
  for (int y = 269; y <= 306; ++y)
    for (int x = 160; x < 176; ++x) lit += g.At(x, y) > 128;
  EXPECT_GT(lit, 20) << "the S is drawn in its cell";
  int blank = 0;
  for (int y = 269; y <= 306; ++y)
    for (int x = 144; x < 160; ++x) blank += g.At(x, y);
  EXPECT_EQ(blank, 0) << "the cell before the label is dark";
}

TEST_F(Pictures, OnlyAnswersOnTheDrawingSurfaceArePictured) {
  std::istringstream in("a\nb\nc\n");
  std::ostringstream out;
  const fs::path frames = dir_ / "frames";  // created by the front end
  Screen scr(MakePngFrontEnd(MakeTranscriptFrontEnd(in, out), frames));
  scr.AskText("TEXT");
  DrawShapeOne(scr);
  scr.Locate(23, 1);
  scr.AskText("SELECT");
  scr.AskText("AGAIN");
  EXPECT_FALSE(fs::exists(frames / "frame-1.png"));
  EXPECT_EQ(ReadGrey(frames / "frame-2.png").width, 1280u);
  EXPECT_EQ(ReadGrey(frames / "frame-3.png").height, 960u);
  EXPECT_NE(out.str().find("=== frame 3 graphics at 24,8"), std::string::npos);
}

TEST_F(Pictures, UnwritableFolderIsReportedAtStart) {
  const fs::path file = dir_ / "plain";
  { std::ofstream(file) << "x"; }
  std::istringstream in;
  std::ostringstream out;
  EXPECT_THROW(MakePngFrontEnd(MakeTranscriptFrontEnd(in, out), file), SessionEnd);
}

}  // namespace
}  // namespace mesa

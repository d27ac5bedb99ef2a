// The layout drawings of --svg: rectangles read back from the document against the display's
// geometry, the texts escaped for XML, the writer's files and folders, and the option in a run of
// the program beside the transcript it must leave unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/display.h"
#include "core/geometry.h"
#include "batch/layout_svg.h"
#include "screen/front_ends.h"
#include "base/number_format.h"
#include "screen/screen.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

// A department group of the document, its numbers parsed back.
struct DrawnDept {
  int Band = 0;
  float X = 0, Y = 0, Width = 0, Height = 0;
  std::string Number, Name;
};

float Parse(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

// The value of attribute `name` in the first element of `text` that starts with `open`
// ("<rect", "<svg", "<rect class=\"outline\""), or "(none)".
std::string Attribute(const std::string& text, const std::string& open, const std::string& name) {
  const size_t at = text.find(open);
  if (at == std::string::npos) return "(none)";
  const std::string element = text.substr(at, text.find('>', at) - at);
  const size_t value = element.find(" " + name + "=\"");
  if (value == std::string::npos) return "(none)";
  const size_t from = value + name.size() + 3;
  return element.substr(from, element.find('"', from) - from);
}

// The character data of the first element of `text` that starts with `open`, or "(none)".
std::string Content(const std::string& text, const std::string& open) {
  const size_t at = text.find(open);
  if (at == std::string::npos) return "(none)";
  const size_t from = text.find('>', at) + 1;
  return text.substr(from, text.find('<', from) - from);
}

// Every value of attribute `name` of the elements that start with `open`, in document order.
std::vector<std::string> Attributes(const std::string& text, const std::string& open, const std::string& name) {
  std::vector<std::string> values;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
    values.push_back(Attribute(text.substr(at), open, name));
  return values;
}

std::map<int, DrawnDept> DrawnDepts(const std::string& svg) {
  const std::string open = "<g class=\"dept\"";
  std::map<int, DrawnDept> out;
  for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::string group = svg.substr(at, svg.find("</g>", at) - at);
    DrawnDept d{std::stoi(Attribute(group, open, "data-band")),
                Parse(Attribute(group, "<rect", "x")),
                Parse(Attribute(group, "<rect", "y")),
                Parse(Attribute(group, "<rect", "width")),
                Parse(Attribute(group, "<rect", "height")),
                Content(group, "<text class=\"number\""),
                Content(group, "<text class=\"name\"")};
    out[std::stoi(Attribute(group, open, "data-dept"))] = d;
  }
  return out;
}

// The layout drawn and scored as the display draws it, on a screen that records nothing.
void Draw(Planner& p) {
  std::istringstream in;
  std::ostringstream out;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  scr.SetGraphicsMode();
  p.LScores.AdjScoreSum = 0;
  DrawLayout(p, scr);
}

TEST(LayoutSvg, WorkedExampleRectanglesAreTheBandDepthsAndAreaShares) {
  Planner p;
  SetWorkedExample(p);
  Draw(p);
  const std::string svg = FormatLayoutSvg(p);
  const std::map<int, DrawnDept> drawn = DrawnDepts(svg);
  ASSERT_EQ(drawn.size(), 5u) << svg;

  // Figures worked by hand: depths 3.872983, 9.897624, 3.442652 of a 23.23790 x 17.21326
  // building; each width is the department's share of its band times the length.
  const float length = 23.2379f;
  struct Want {
    int Dept, Band;
    float X, Y, Width, Height;
  } wants[] = {
      {3, 1, 0, 0, length, 3.872983f},
      {1, 2, 0, 3.872983f, length * 130 / 230, 9.897624f},
      {2, 2, length * 130 / 230, 3.872983f, length * 100 / 230, 9.897624f},
      {4, 3, 0, 13.770607f, length * 50 / 80, 3.442652f},
      {5, 3, length * 50 / 80, 13.770607f, length * 30 / 80, 3.442652f},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE("department " + std::to_string(w.Dept));
    const DrawnDept& d = drawn.at(w.Dept);
    EXPECT_EQ(d.Band, w.Band);
    EXPECT_NEAR(d.X, w.X, 2e-4);
    EXPECT_NEAR(d.Y, w.Y, 2e-4);
    EXPECT_NEAR(d.Width, w.Width, 2e-4);
    EXPECT_NEAR(d.Height, w.Height, 2e-4);
    EXPECT_EQ(d.Number, std::to_string(w.Dept));
    EXPECT_EQ(d.Name, "D" + std::to_string(w.Dept));
  }

  // The building and the band lines in the same units, inside the viewBox with room to spare.
  EXPECT_EQ(Parse(Attribute(svg, "<rect class=\"outline\"", "width")), p.Bldg.BuildingLength);
  EXPECT_EQ(Parse(Attribute(svg, "<rect class=\"outline\"", "height")), p.Bldg.BuildingWidth);
  std::istringstream box(Attribute(svg, "<svg ", "viewBox"));
  float bx = 0, by = 0, bw = 0, bh = 0;
  box >> bx >> by >> bw >> bh;
  EXPECT_LT(bx, 0);
  EXPECT_LT(by, 0);
  EXPECT_GT(bx + bw, p.Bldg.BuildingLength);
  EXPECT_GT(by + bh, p.Bldg.BuildingWidth);
  EXPECT_NE(svg.find("y1=\"3.872983\""), std::string::npos) << svg;

  // The score as the screen prints it ("###.##"), and no header in normal mode.
  const std::string score = UsingNumber("###.##", p.LScores.LayoutScore);
  EXPECT_NE(svg.find(">LAYOUT SCORE " + score.substr(score.find_first_not_of(' ')) + "</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("class=\"header\""), std::string::npos);
}

// Every placed department of a full 18-department layout, against the pixel rectangles of the
// same display: the screen truncates each width to whole pixels, so its sides lie at most one
// pixel per earlier department of the band to the left of the drawing's, never to the right.
TEST(LayoutSvg, FullLayoutTilesTheBuildingAndFollowsThePixelRectangles) {
  std::vector<float> areas;
  for (int d = 1; d <= MaxDepts; ++d) areas.push_back(static_cast<float>(40 + 37 * (d % 7) + 11 * d));
  Planner p;
  SetProblem(p, areas);
  for (int d = 1; d <= MaxDepts; ++d) PlaceDepartment(p, d, (d - 1) / 2 + 1, (d - 1) % 2 + 1);
  Draw(p);
  const std::map<int, DrawnDept> drawn = DrawnDepts(FormatLayoutSvg(p));
  ASSERT_EQ(drawn.size(), static_cast<size_t>(MaxDepts));

  const Geometry& g = p.Geom;
  const float l = p.Bldg.BuildingLength, w = p.Bldg.BuildingWidth;
  const float pixW = l / p.Bldg.FramePixW, pixH = w / p.Bldg.FramePixH;
  float area = 0;
  std::map<int, float> bandRight;
  std::map<int, int> before;  // departments of the band drawn so far
  for (int d = 1; d <= MaxDepts; ++d) {
    SCOPED_TRACE("department " + std::to_string(d));
    const DrawnDept& r = drawn.at(d);
    EXPECT_EQ(r.Band, BandOfZone((d - 1) / 2 + 1));
    EXPECT_EQ(r.Height, g.BandDepth[r.Band]);
    EXPECT_NEAR(r.Width * r.Height, p.Prob.DeptArea[d], p.Prob.DeptArea[d] * 1e-5);
    // Placed in order, each rectangle starts where the last one of its band ended.
    EXPECT_NEAR(r.X, bandRight[r.Band], 1e-4);
    bandRight[r.Band] = r.X + r.Width;
    area += r.Width * r.Height;

    const float px1 = (g.DeptPixX1[d] - FrameLeftPix) * l / p.Bldg.FramePixW;
    const float px2 = (g.DeptPixX2[d] - FrameLeftPix) * l / p.Bldg.FramePixW;
    const int k = before[r.Band]++;
    EXPECT_LE(px1, r.X + 1e-4f);
    EXPECT_GE(px1, r.X - k * pixW - 1e-4f);
    EXPECT_LE(px2, r.X + r.Width + 1e-4f);
    EXPECT_GE(px2, r.X + r.Width - (k + 1) * pixW - 1e-4f);
    // Pixel rows: the band lines are truncated, so they lie within a pixel above the drawing's.
    const float py1 = r.Band == 1 ? 0 : (g.DeptPixY1[d]) * pixH;
    EXPECT_LE(py1, r.Y + 1e-4f);
    EXPECT_GE(py1, r.Y - pixH - 1e-4f);
  }
  for (int band = 1; band <= 3; ++band) EXPECT_NEAR(bandRight[band], l, 1e-3) << "band " << band;
  EXPECT_NEAR(area, p.Prob.TotalArea, p.Prob.TotalArea * 1e-5);
}

TEST(LayoutSvg, AnEmptyBandIsLeftOutAndItsLinesMeet) {
  Planner p;
  SetWorkedExampleProblem(p);
  PlaceDepartment(p, 3, 2, SideLeft);  // band 1
  PlaceDepartment(p, 4, 8, SideLeft);  // band 3; band 2 stays empty
  Draw(p);
  const std::string svg = FormatLayoutSvg(p);
  const std::map<int, DrawnDept> drawn = DrawnDepts(svg);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn.at(3).Y + drawn.at(3).Height, drawn.at(4).Y);
  const std::vector<std::string> lines = Attributes(svg, "<line class=\"band-line\"", "y1");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(Parse(lines[0]), drawn.at(4).Y);
}

TEST(LayoutSvg, ReviewAndImprovementHeadersAsOnTheScreen) {
  Planner p;
  SetWorkedExample(p);
  p.ReviewMode = 1;
  p.ReviewEntry = 3;
  Draw(p);
  EXPECT_NE(FormatLayoutSvg(p).find(">LAYOUT 3</text>"), std::string::npos);
  p.ReviewMode = 0;
  p.ImproveMode = 1;
  p.ImproveIteration = 12;
  EXPECT_NE(FormatLayoutSvg(p).find(">ITERATION 12</text>"), std::string::npos);
}

TEST(LayoutSvg, TextIsEscapedForXml) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"PRESS", "PRESS"},
      {"R&D <1>", "R&amp;D &lt;1&gt;"},
      {"O'NEIL \"2\"", "O&apos;NEIL &quot;2&quot;"},
      {"A\tB\x7f", "A?B?"},
      {"CAF\xC3\x89", "CAF\xC3\x89"},            // UTF-8 kept
      {"CAF\xC9", "CAF&#xC9;"},                  // a Latin-1 byte
      {"\xE2\x82", "&#xE2;&#x82;"},              // a sequence cut short
      {"\xC0\xAF", "&#xC0;&#xAF;"},              // an overlong form
      {"\xED\xA0\x80", "&#xED;&#xA0;&#x80;"},    // a surrogate
      {"\xE2\x82\xAC\xF0\x9F\x8F\xAD", "\xE2\x82\xAC\xF0\x9F\x8F\xAD"},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlText(c.In), c.Out) << c.In;

  // A name cannot end the text element it stands in.
  Planner p;
  SetWorkedExample(p);
  p.Prob.DeptName[2] = "</text><script>x</script>";
  Draw(p);
  const std::string svg = FormatLayoutSvg(p);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(DrawnDepts(svg).at(2).Name, "&lt;/text&gt;&lt;script&gt;x&lt;/script&gt;");
}

TEST(LayoutSvgWriter, WritesOneFileForEveryLayoutShownThroughTheDisplay) {
  TempFolder folder;
  const fs::path dir = folder.Path() / "drawings" / "run";  // made when missing
  LayoutSvgWriter writer(dir);
  Planner p;
  SetWorkedExample(p);
  std::istringstream in;
  std::ostringstream out, err;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  p.OnLayoutShown = [&](const Planner& shown) { writer.Write(shown, err); };
  // The review returns without a question, as the table pass does.
  p.ReviewMode = 1;
  for (int entry = 1; entry <= 2; ++entry) {
    p.ReviewEntry = static_cast<float>(entry);
    p.LScores.AdjScoreSum = 0;
    scr.Cls();
    scr.SetGraphicsMode();
    EXPECT_EQ(ShowLayout(p, scr), LayoutReply::Review);
    EXPECT_EQ(ReadWhole(dir / ("layout-" + std::to_string(entry) + ".svg")), FormatLayoutSvg(p));
  }
  EXPECT_EQ(writer.Shown(), 2);
  EXPECT_FALSE(fs::exists(dir / "layout-3.svg"));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), "");  // nothing shown on the screen's side
}

TEST(LayoutSvgWriter, AFolderThatCannotBeUsedIsRefusedAtStart) {
  TempFolder folder;
  const fs::path file = folder.Path() / "plain.txt";
  std::ofstream(file) << "x";
  for (const fs::path& dir : {file, file / "sub"}) {
    SCOPED_TRACE(dir.string());
    try {
      LayoutSvgWriter writer(dir);
      ADD_FAILURE() << "accepted";
    } catch (const SessionEnd& e) {
      EXPECT_EQ(e.ExitStatus(), 2);
      EXPECT_EQ(std::string(e.what()).rfind("mesaform: cannot use the drawing folder " + dir.string() + ": ", 0), 0u)
          << e.what();
    }
  }
}

TEST(LayoutSvgWriter, AFileThatCannotBeWrittenIsReportedOnceAndTheSessionGoesOn) {
  TempFolder folder;
  LayoutSvgWriter writer(folder.Path());
  fs::create_directory(folder.Path() / "layout-1.svg");  // a folder where the first file goes
  Planner p;
  SetWorkedExample(p);
  Draw(p);
  std::ostringstream err;
  writer.Write(p, err);
  writer.Write(p, err);
  EXPECT_EQ(err.str(), "mesaform: cannot write " + (folder.Path() / "layout-1.svg").string() +
                           ": not a regular file; no further drawings are written\n");
  EXPECT_FALSE(writer.Writing());
  EXPECT_EQ(writer.Shown(), 2);
  EXPECT_FALSE(fs::exists(folder.Path() / "layout-2.svg"));
}

// Through the program: the example's table of saved layouts with --svg draws each of the three
// saved layouts with the score the table prints, and the dialogue is the same line for line.
TEST(LayoutSvgProgram, TheTablePassDrawsEverySavedLayoutAndTheDialogueIsUnchanged) {
  const std::string example = std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf";
  const std::vector<std::string> script = {"", "D", example, "N", "N", "N", "", "11", "N", "9"};
  TempFolder plain, drawn;
  const PlannerRun without = RunProgramIn(plain.Path(), MESAFORM_BINARY, script);
  const PlannerRun with = RunProgramIn(drawn.Path(), MESAFORM_BINARY, script, {"--svg", "svg"});
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.err, "");
  EXPECT_EQ(with.out, without.out);

  const Frame table = with.FirstShowing("DO YOU WANT TO DELETE SAVED LAYOUT");
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE("layout " + std::to_string(k));
    const std::string svg = ReadWhole(drawn.Path() / "svg" / ("layout-" + std::to_string(k) + ".svg"));
    EXPECT_NE(svg.find(">LAYOUT " + std::to_string(k) + "</text>"), std::string::npos);
    std::string score = table.At(k + 1, 9, 6);
    score = score.substr(score.find_first_not_of(' '));
    EXPECT_NE(svg.find(">LAYOUT SCORE " + score + "</text>"), std::string::npos) << score;
    EXPECT_EQ(DrawnDepts(svg).size(), 12u);
  }
  EXPECT_FALSE(fs::exists(drawn.Path() / "svg" / "layout-4.svg"));
}

TEST(LayoutSvgProgram, BadFoldersAndMissingNamesStopBeforeTheFirstScreen) {
  TempFolder folder;
  std::ofstream(folder.Path() / "plain.txt") << "x";
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{"--svg", "plain.txt/sub"}, "mesaform: cannot use the drawing folder plain.txt/sub: Not a directory\n"},
      {{"--svg", "plain.txt"}, "mesaform: cannot use the drawing folder plain.txt: Not a directory\n"},
      {{"--svg"}, "mesaform: --svg needs a folder name\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const PlannerRun run = RunProgramIn(folder.Path(), MESAFORM_BINARY, {""}, c.Args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.Err);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace mesa::testing

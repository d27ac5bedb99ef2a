// The building-shape screen through the transcript: the five drawn outlines and their labels,
// the fixed and custom replies with their refusals, and the menu's building figures after them.
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

// The start-up up to the shape question, on three departments of total area 1350.
std::vector<std::string> ToShapeQuestion() {
  std::vector<std::string> a = StartUpAnswers(ThreeDepts(), {"A", "E", "X"});
  a.resize(a.size() - 3);  // without the shape reply and the product and hand-placement answers
  return a;
}

TEST(BuildingShapeScreen, FiveOutlinesWithTheirLabels) {
  const PlannerRun run = RunPlannerScript(ToShapeQuestion());
  const Frame s = run.Answers().back();
  EXPECT_EQ(s.header.substr(s.header.find(" graphics")), " graphics at 23,40");
  EXPECT_EQ(s.Row(23), "SELECT DESIRED L/W RATIO (1,2,3,4,5) ?");

  struct Label {
    int Row, Col;
    const char* Text;
  } labels[] = {{2, 11, "1.35"}, {5, 20, "1"},  {8, 11, "SEL. 1"}, {11, 15, "2"},   {14, 25, "1"},
                {17, 13, "SEL. 2"}, {2, 36, "1"}, {5, 42, "1"},   {8, 33, "SEL. 3"}, {11, 36, "1"},
                {15, 42, "2"},  {20, 34, "SEL. 4"}, {15, 55, "SEL.5"}, {7, 57, "L"}, {11, 64, "W"}};
  for (const Label& l : labels)
    EXPECT_EQ(s.At(l.Row, l.Col, std::string(l.Text).size()), l.Text) << l.Row << "," << l.Col;

  // Corners of each outline: the cells (8 x 8 pixels) of its pixel corners.
  struct Outline {
    int X, Y, W, H;
  } outlines[] = {{50, 20, 90, 30}, {50, 90, 131, 30}, {250, 20, 66, 30}, {250, 90, 66, 60},
                  {400, 58, 95, 50}};
  for (const Outline& o : outlines) {
    SCOPED_TRACE(::testing::Message() << o.X << "," << o.Y);
    const int top = o.Y / 8 + 1, bottom = (o.Y + o.H) / 8 + 1;
    const int left = o.X / 8 + 1, right = (o.X + o.W) / 8 + 1;
    for (int r : {top, bottom})
      for (int c : {left, right}) EXPECT_EQ(s.At(r, c, 1), "+") << r << "," << c;
    EXPECT_EQ(s.At(top, (left + right) / 2, 1), "-");
    EXPECT_EQ(s.At((top + bottom) / 2, left, 1), "|");
  }
}

TEST(BuildingShapeScreen, FixedRepliesSetTheMenuFigures) {
  struct Case {
    const char* Reply;
    const char* Ratio;
    const char* Length;
    const char* Width;
  } cases[] = {
      {"1", "CURRENT L/W RATIO  1.35", "LENGTH      42.69", "WIDTH       31.62"},
      {"2", "CURRENT L/W RATIO  2", "LENGTH      51.96", "WIDTH       25.98"},
      {"3", "CURRENT L/W RATIO  1", "LENGTH      36.74", "WIDTH       36.74"},
      {"4", "CURRENT L/W RATIO  .5", "LENGTH      25.98", "WIDTH       51.96"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reply);
    const PlannerRun run =
        RunPlannerScript(ToShapeQuestion() + std::vector<std::string>{c.Reply, "N", "N", "9"});
    EXPECT_EQ(run.status, 0);
    const Frame menu = run.Answers().back();
    EXPECT_EQ(menu.Row(21).substr(44), c.Ratio);
    EXPECT_EQ(menu.Row(22).substr(44), c.Length);
    EXPECT_EQ(menu.Row(23).substr(44), c.Width);
  }
}

TEST(BuildingShapeScreen, OtherRepliesAskLengthAndWidth) {
  for (const char* reply : {"1.5", "0", "6", "5"}) {
    SCOPED_TRACE(reply);
    const PlannerRun run = RunPlannerScript(ToShapeQuestion() + std::vector<std::string>{reply});
    const Frame f = run.Answers().back();
    EXPECT_EQ(Where(f), "1,10");
    EXPECT_EQ(f.Row(1), "LENGTH ?");
    EXPECT_EQ(f.Row(8), "");  // the shapes are cleared
  }
}

TEST(BuildingShapeScreen, CustomRefusalsThenRatio) {
  const PlannerRun run = RunPlannerScript(
      ToShapeQuestion() +
      std::vector<std::string>{"5", "0", "-3", "1000", "0", "10", "20", "10", "N", "N", "9"});
  EXPECT_EQ(run.status, 0);
  const std::vector<Frame> f = run.Answers();
  const size_t first = ToShapeQuestion().size() + 1;
  ASSERT_GT(f.size(), first + 7);
  const char* where[] = {"1,10", "1,10", "1,10", "2,9", "2,9", "1,10", "2,9"};
  const bool refused[] = {false, true, true, false, true, true, false};
  for (size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Where(f[first + k]), where[k]);
    EXPECT_EQ(f[first + k].Row(25) != "", refused[k]);
  }
  EXPECT_EQ(f[first + 4].Row(1), "LENGTH ? 1000");
  EXPECT_EQ(f[first + 4].Row(2), "WIDTH ?");
  // Ratio 100 is refused: both questions again, the old answers gone.
  EXPECT_EQ(f[first + 5].Row(1), "LENGTH ?");
  EXPECT_EQ(f[first + 5].Row(2), "");

  const Frame menu = f.back();
  EXPECT_EQ(menu.Row(21).substr(44), "CURRENT L/W RATIO  2");
  EXPECT_EQ(menu.Row(22).substr(44), "LENGTH      51.96");
  EXPECT_EQ(menu.Row(23).substr(44), "WIDTH       25.98");
}

TEST(BuildingShapeScreen, CustomRatioUpToTheOutlinesLastPixelRow) {
  // 65:1 draws an outline 3 pixels high and is taken; 67.5:1 would draw none and is refused with
  // the range on row 25.
  const PlannerRun run = RunPlannerScript(
      ToShapeQuestion() + std::vector<std::string>{"5", "67.5", "1", "65", "1", "N", "N", "9"});
  EXPECT_EQ(run.status, 0);
  const std::vector<Frame> f = run.Answers();
  const size_t first = ToShapeQuestion().size() + 1;
  ASSERT_GT(f.size(), first + 3);
  EXPECT_EQ(f[first + 2].Row(1), "LENGTH ?");
  EXPECT_EQ(f[first + 2].Row(25), "LENGTH / WIDTH MUST BE FROM .01 TO BELOW 67.5 FOR AN OUTLINE TO DRAW");
  // The next question carries the word that only the ratio is kept.
  EXPECT_EQ(f[first + 4].Row(25), "ONLY THE RATIO 65 IS KEPT: LENGTH AND WIDTH FOLLOW FROM THE TOTAL AREA");
  EXPECT_EQ(f.back().Row(21).substr(44), "CURRENT L/W RATIO  65");
}

TEST(BuildingShapeScreen, MenuSelectionFiveReturnsToTheMenu) {
  const std::vector<std::string> toMenu = StartUpAnswers(ThreeDepts(), {"A", "E", "X"});
  const PlannerRun run = RunPlannerScript(toMenu + std::vector<std::string>{"5", "4", "9"});
  EXPECT_EQ(run.status, 0);
  const std::vector<Frame> f = run.Answers();
  ASSERT_EQ(f.size(), toMenu.size() + 3);
  EXPECT_EQ(f[toMenu.size() + 1].header.substr(f[toMenu.size() + 1].header.find(" graphics")),
            " graphics at 23,40");
  // The menu follows at once: neither the products nor the hand placement are asked again.
  const Frame menu = f.back();
  EXPECT_EQ(menu.Row(21).substr(44), "CURRENT L/W RATIO  .5");
  EXPECT_EQ(menu.Row(23).substr(44), "WIDTH       51.96");
}

}  // namespace
}  // namespace mesa::testing

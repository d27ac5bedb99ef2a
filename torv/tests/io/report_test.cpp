// The banner page: the box, the name and the notice line are one width, the title keeps its blanks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/report.h"

namespace torv {
namespace {

TEST(Banner, BoxLinesAreOneWidthAndTheTitleKeepsItsBlanks) {
  EXPECT_EQ(BannerNotice.size(), 33u);
  ReportWriter w;
  const std::string title = "Plant title" + std::string(69, ' ');
  WriteBanner(w, title);
  std::vector<std::string> lines;
  const std::string& text = w.Text();
  for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "1");
  for (size_t i = 1; i <= 11; ++i) {
    EXPECT_EQ(lines[i].size(), 65u) << i;
    EXPECT_EQ(lines[i].substr(0, 21), std::string(20, ' ') + "*") << i;
    EXPECT_EQ(lines[i].back(), '*') << i;
  }
  EXPECT_EQ(lines[5], std::string(20, ' ') + "*" + std::string(18, ' ') + "t o r v" + std::string(18, ' ') + "*");
  EXPECT_EQ(lines[8].substr(26, 33), BannerNotice);
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15], "     " + title);
}

}  // namespace
}  // namespace torv

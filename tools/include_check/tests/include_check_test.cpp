// include_check run on small fixture trees: a clean program, forbidden system and project
// includes, an include loop through three modules, files outside every layer, and a rules file
// naming a layer it never declares. Each case checks the whole output and the exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int Status = -1;
  std::string Out;
};

// Runs the checker on FIXTURE/prog with FIXTURE/layers.rules; stderr joins stdout.
Outcome RunCheck(const std::string& fixture, const std::string& rules = "layers.rules") {
  const std::string dir = std::string(INCLUDE_CHECK_FIXTURES) + "/" + fixture;
  const std::string command =
      "'" INCLUDE_CHECK_BINARY "' '" + dir + "/prog' '" + dir + "/" + rules + "' 2>&1";
  Outcome o;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  std::array<char, 4096> buf{};
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) o.Out.append(buf.data(), n);
  const int status = pclose(p);
  o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

std::string Prog(const std::string& fixture) { return std::string(INCLUDE_CHECK_FIXTURES) + "/" + fixture + "/prog"; }

struct Case {
  const char* Fixture;
  int Status;
  std::vector<std::string> Lines;  // after the fixture's program folder
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.Fixture; }

class IncludeCheck : public testing::TestWithParam<Case> {};

TEST_P(IncludeCheck, PrintsEachViolationAndExitsWithItsStatus) {
  const Case& c = GetParam();
  std::string want;
  for (const std::string& l : c.Lines) want += Prog(c.Fixture) + l + "\n";
  const Outcome o = RunCheck(c.Fixture);
  EXPECT_EQ(o.Out, want);
  EXPECT_EQ(o.Status, c.Status);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IncludeCheck,
    testing::Values(
        // Includes in comments, strings and raw strings, "# include", a header beside the
        // including file and the * layer of fuzz/ all pass.
        Case{"clean", 0, {}},
        Case{"forbidden",
             1,
             {
                 "/app/main.cpp:2: includes \"gui/window.h\": layer app may use only io, core",
                 "/core/model.cpp:2: includes <cstdio>: layer core may not use <cstdio>",
                 "/core/model.cpp:3: includes \"io/deck.h\": layer core may use only core",
                 "/core/model.cpp:5: includes <sys/stat.h>: layer core may not use <sys/stat.h>",
             }},
        Case{"loop",
             1,
             {"/core/model.cpp:2: include loop: core/model.cpp:2 includes \"core/table.h\"; core/table.cpp:2 "
              "includes \"core/network.h\"; core/network.h:2 includes \"core/model.h\""}},
        Case{"outside",
             1,
             {
                 "/extra/tool.cpp: belongs to no layer of " + std::string(INCLUDE_CHECK_FIXTURES) +
                     "/outside/layers.rules",
                 "/main.cpp:2: includes \"core/missing.h\": no such file in the program folder or beside the "
                 "including file",
             }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Fixture); });

TEST(IncludeCheckRules, ALayerUsedButNeverDeclaredIsRefusedWithItsLine) {
  const Outcome o = RunCheck("bad_rules");
  EXPECT_EQ(o.Status, 2);
  EXPECT_EQ(o.Out, "include_check: " + std::string(INCLUDE_CHECK_FIXTURES) +
                       "/bad_rules/layers.rules:2: layer cli is used but never declared\n");
}

TEST(IncludeCheckRules, AMissingRulesFileIsRefused) {
  const Outcome o = RunCheck("clean", "no_such.rules");
  EXPECT_EQ(o.Status, 2);
  EXPECT_NE(o.Out.find("no_such.rules: cannot read the rules file"), std::string::npos) << o.Out;
}

}  // namespace

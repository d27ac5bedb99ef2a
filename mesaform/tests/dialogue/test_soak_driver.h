// The dialogue soak: whole planner runs in this process, a Screen on the transcript front end
// whose input is typed by a seeded generator of plausible answers (menu numbers, Y/N, letters,
// numbers in and out of range, fractions, empty lines, very long lines), chosen from the question
// on the screen. Before every answer the planner's invariants are checked, and the screen for a
// figure shown as NAN, INF or too wide for its field; the first break stops the soak with the
// answers that led to it and the screen on which it was found.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/planner_checks.h"
#include "core/planner.h"
#include "dialogue/startup.h"
#include "screen/front_ends.h"
#include "base/number_format.h"
#include "screen/screen.h"

namespace mesa::testing {

struct SoakResult {
  long answers = 0;  // answers typed, over all runs
  long runs = 0;     // planner runs started
  long menus = 0;    // answers given at the main menu
  long graphics = 0; // answers given on the drawing surface (layouts, grids, shapes)
  long placed = 0;   // answers given while the current layout held a department
  float maxSaved = 0;  // most saved layouts held at once
  std::array<long, 14> selections{};  // how often each menu selection was typed
  std::string failure;  // empty when every check held
};

// A broken invariant; derived from nothing the planner could catch.
struct SoakBreak {
  std::string report;
};

class SoakKeyboard : public FrontEnd {
 public:
  SoakKeyboard(const Planner& p, std::mt19937& rng, long budget, SoakResult& result)
      : p_(p), rng_(rng), budget_(budget), result_(result), inner_(MakeTranscriptFrontEnd(in_, out_)) {}

  std::string ReadLine(const Screen& scr, int frame) override {
    CheckFigures(scr);
    const std::string row = scr.RowText(scr.Row());
    const bool menu = row.find("MAKE SELECTION") != std::string::npos;
    if (const std::string broken = checks::CheckPlanner(p_, menu); !broken.empty()) Stop(scr, broken);
    if (scr.Row() < 1 || scr.Row() > TextRows || scr.Col() < 1 || scr.Col() > TextCols)
      Stop(scr, "an answer read off the text grid at " + std::to_string(scr.Row()) + "," + std::to_string(scr.Col()));
    // A problem file that the planner itself saved (or the example) always opens again.
    if (scr.RowText(8).find("THE PROBLEM FILE WAS NOT READ") != std::string::npos) {
      const std::string reason = scr.RowText(9);
      if (reason.find("    soak.msf: ") == 0 || reason.find("plant.msf") != std::string::npos)
        Stop(scr, "a problem file written by the planner does not read back");
    }
    if (budget_-- <= 0) throw InputEnded();
    const std::string answer = Choose(scr, row, menu);
    Remember(answer);
    ++result_.answers;
    if (menu) {
      ++result_.menus;
      if (const auto v = ParseNumber(answer); v && *v >= 1 && *v <= 13) ++result_.selections[RoundIndex(*v)];
    }
    if (scr.GraphicsMode()) ++result_.graphics;
    if (std::any_of(p_.Current.DeptLoc.begin() + 1, p_.Current.DeptLoc.end(), [](float l) { return l != 0; }))
      ++result_.placed;
    result_.maxSaved = std::max(result_.maxSaved, p_.SavedCount);
    // The answer goes through the transcript front end as a driver on a pipe would type it.
    in_.clear();
    in_.str(answer + "\n");
    out_.str("");
    return inner_->ReadLine(scr, frame);
  }

  void Pause(const Screen& scr, int idleCount) override {
    CheckFigures(scr);
    out_.str("");
    inner_->Pause(scr, idleCount);
  }

 private:
  // Thrown past the planner's own handlers: the soak ends with this report.
  [[noreturn]] void Stop(const Screen& scr, const std::string& broken) {
    std::string report = "after answer " + std::to_string(result_.answers) + " (run " +
                         std::to_string(result_.runs) + "): " + broken + "\nlast answers:";
    for (const std::string& a : recent_) report += " [" + a.substr(0, 40) + "]";
    report += "\nscreen:\n";
    for (int r = 1; r <= TextRows; ++r) report += scr.RowText(r) + "\n";
    throw SoakBreak{report};
  }

  // A figure that is not finite prints as NAN or INF, one too wide for its field after "%"; the
  // soak types such words only in lower case, and never a "%".
  void CheckFigures(const Screen& scr) {
    for (int r = 1; r <= TextRows; ++r) {
      if (scr.RowText(r).find('%') != std::string::npos)
        Stop(scr, "a figure too wide for its field on row " + std::to_string(r));
      if (const std::string word = checks::NonFiniteFigure(scr.RowText(r)); !word.empty())
        Stop(scr, "a figure shown as " + word + " on row " + std::to_string(r));
    }
  }

  void Remember(const std::string& a) {
    recent_.push_back(a);
    if (recent_.size() > 40) recent_.erase(recent_.begin());
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  static bool Has(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

  std::string Choose(const Screen& scr, const std::string& row, bool menu) {
    if (menu) {
      // Selection 9 ends the run; it comes now and then, so that runs start afresh.
      if (Chance(2)) return "9";
      if (Chance(8)) return Noise();
      int s = Pick(1, 13);
      if (s == 9) s = 11;
      return std::to_string(s);
    }
    if (Has(row, "DATA FROM DISK")) return Chance(35) ? (Chance(50) ? "D" : "d") : "K";
    if (Has(row, "ASSIGNED PROBLEM NAME")) {
      const char* names[] = {"soak.msf", "soak.msf", "soak.msf", "nodir/x.msf", "/dev/full", "", "REL.MSF"};
      return names[Pick(0, 6)];
    }
    if (Has(row, "PROBLEM NAME")) {
      const char* names[] = {"soak.msf", "plant.msf", "plant.msf", "missing.msf", "REL.MSF", "/dev/full", ""};
      return names[Pick(0, 6)];
    }
    if (Has(row, "(Y/N)") || Has(row, "(Y OR N)") || Has(row, "FIXED") || Has(row, "DEPARTMENT INFORMATION")) {
      const char* replies[] = {"Y", "y", "N", "n", "", "YES", "Q"};
      return replies[Pick(0, 6)];
    }
    if (Has(row, "ZONE FOR INSERTION")) return Chance(80) ? std::string(1, static_cast<char>('A' + Pick(0, 9))) : Noise();
    if (Has(row, "SEPARATED BY COMMA") || Has(row, "COORDINATES"))
      return Chance(80) ? std::to_string(Pick(0, 19)) + "," + std::to_string(Pick(0, 19)) : Noise();
    (void)scr;
    return Chance(70) ? Plain() : Noise();
  }

  // What a user would type at most questions: small numbers, a letter, a code, nothing.
  std::string Plain() {
    switch (Pick(0, 9)) {
      case 0: case 1: case 2: case 3: return std::to_string(Pick(1, 18));
      case 4: return std::to_string(Pick(0, 400) * 5);
      case 5: { const char* codes[] = {"A", "E", "I", "O", "U", "X"}; return codes[Pick(0, 5)]; }
      case 6: { const char* letters[] = {"S", "A", "E", "T", "N", "R", "C", "M", "U", "Y"}; return letters[Pick(0, 9)]; }
      case 7: return "";
      default: return std::to_string(Pick(0, 5));
    }
  }

  // Answers out of range or out of form.
  std::string Noise() {
    switch (Pick(0, 15)) {
      case 0: return "-" + std::to_string(Pick(1, 50));
      case 1: return std::to_string(Pick(19, 300));
      case 2: { const char* f[] = {"2.5", ".5", "0.4999", "13.5", "-.25", "1E3", "1e-3"}; return f[Pick(0, 6)]; }
      case 3: { const char* f[] = {"1E30", "-1E30", "3E38", "1E-30", "99999999"}; return f[Pick(0, 4)]; }
      case 4: return std::string(static_cast<std::size_t>(Pick(81, 400)), static_cast<char>('A' + Pick(0, 25)));
      case 5: return "  " + std::to_string(Pick(1, 13)) + "  ";
      case 6: return "a";
      case 7: return "ab";
      case 8: return "3,5";
      case 9: return ",";
      case 10: return "NAME \"Q\"";
      case 11: return "nan";
      case 12: return "inf";
      case 13: return "0x1A";
      case 14: return std::string(1, static_cast<char>(Pick(1, 31)));
      default: return "";
    }
  }

  const Planner& p_;
  std::mt19937& rng_;
  long budget_;
  SoakResult& result_;
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<FrontEnd> inner_;
  std::vector<std::string> recent_;
};

// Runs the planner again and again from its title screen until `answers` answers were typed, at
// most `perRun` answers a run (a run still going then ends as if input had ended). Works in the
// current folder, where the planner writes REL.MSF and the soak's problem files.
inline SoakResult RunSoak(std::uint32_t seed, long answers, long perRun) {
  SoakResult result;
  std::mt19937 rng(seed);
  while (result.answers < answers && result.failure.empty()) {
    ++result.runs;
    auto p = std::make_unique<Planner>();
    ResetPlanner(*p);
    const long budget = std::min(perRun, answers - result.answers);
    Screen scr(std::make_unique<SoakKeyboard>(*p, rng, budget, result));
    try {
      RunPlanner(*p, scr);
    } catch (const InputEnded&) {
    } catch (const SoakBreak& b) {
      result.failure = b.report;
    } catch (const std::exception& e) {
      result.failure = "after answer " + std::to_string(result.answers) + ": the run ended with " + e.what();
    }
  }
  return result;
}

}  // namespace mesa::testing

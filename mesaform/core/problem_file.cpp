#include "core/problem_file.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "core/building.h"
#include "base/number_format.h"
#include "core/file_items.h"
#include "base/surface.h"
#include "core/geometry.h"

namespace mesa {

namespace {

// Pixel bounds of the building outline: its top-left corner is pixel (100, 1) of the 640 x 200
// surface, so the outline ends at column 100 + FramePixW and row FramePixH.
constexpr float kMaxFramePixW = static_cast<float>(SurfaceWidth - 1) - FrameLeftPix;
constexpr float kMaxFramePixH = static_cast<float>(SurfaceHeight - 1);
// Zone letters: the first letter row is text row 2; three letter columns, three letter rows.
constexpr float kTextCols = static_cast<float>(TextCols);
constexpr float kTextRows = static_cast<float>(TextRows);

// ---------------------------------------------------------------------------------------------
// Writing


std::string DeptItem(const char* what, int i) { return std::string(what) + " of department " + std::to_string(i); }

// ---------------------------------------------------------------------------------------------
// Reading


// Reads a whole number in lo..hi.
bool ReadCount(ItemReader& in, const std::string& what, float lo, float hi, float& v) {
  if (!in.Number(what, v)) return false;
  if (!IsWhole(v) || v < lo || v > hi) {
    return in.Refuse(what, "is not a whole number from " + std::to_string(static_cast<int>(lo)) + " to " +
                               std::to_string(static_cast<int>(hi)));
  }
  return true;
}

bool IsLocationCode(float loc) {
  // The range first: a whole float far beyond an int must not reach the conversion.
  if (!IsWhole(loc) || loc < 101 || loc > 902) return false;
  const int code = static_cast<int>(loc);
  const int zone = code / 100;
  const int side = code % 100;
  return zone >= 1 && zone <= ZoneCount && (side == 1 || side == 2);
}

std::string SavedItem(int l) { return "saved layout " + std::to_string(l); }

// Checks that a saved layout read from the file is a layout of the problem: each place holds at
// most one department, each department is in at most one place, the location codes agree with the
// zones, and each zone area is the area of its departments up to float rounding.
bool CheckSavedLayout(ItemReader& in, const Problem& prob, const Layout& lay, int l,
                      const Table<int, ZoneCount>& zoneLine, const Table<int, MaxDepts>& locLine) {
  const int n = DeptCountOf(prob);
  const float tolerance = 1e-5f * prob.TotalArea;
  for (int z = 1; z <= ZoneCount; ++z) {
    float area = 0;
    for (int side = 1; side <= 2; ++side) {
      const int d = RoundIndex(side == 1 ? lay.ZoneLeft[z] : lay.ZoneRight[z]);
      if (d == 0) continue;
      const float want = static_cast<float>(100 * z + side);
      if (lay.DeptLoc[d] != want) {
        return in.FailAt(zoneLine[z], SavedItem(l) + ", zone " + std::to_string(z),
                         std::string(side == 1 ? "the left" : "the right") + " place holds department " +
                             std::to_string(d) + ", whose location code is not " +
                             std::to_string(static_cast<int>(want)));
      }
      area += prob.DeptArea[d];
    }
    if (std::fabs(lay.ZoneArea[z] - area) > tolerance) {
      return in.FailAt(zoneLine[z], SavedItem(l) + ", zone " + std::to_string(z),
                       "the zone area does not match the areas of its departments");
    }
  }
  for (int d = 1; d <= n; ++d) {
    const int code = RoundIndex(lay.DeptLoc[d]);
    if (code == 0) continue;
    const int zone = code / 100;
    const int held = RoundIndex(code % 100 == 1 ? lay.ZoneLeft[zone] : lay.ZoneRight[zone]);
    if (held != d) {
      return in.FailAt(locLine[d], SavedItem(l) + ", location of department " + std::to_string(d),
                       "the place " + std::to_string(code) + " does not hold this department");
    }
  }
  return true;
}

// Reads a number in lo..hi; lo itself only when `withLo`.
bool ReadRanged(ItemReader& in, const std::string& what, float lo, bool withLo, float hi, float& v) {
  if (!in.Number(what, v)) return false;
  if ((withLo ? v >= lo : v > lo) && v <= hi) return true;
  return in.Refuse(what, withLo ? "is not from " + PlainNumber(lo) + " to " + PlainNumber(hi)
                                : "is not above " + PlainNumber(lo) + " and at most " + PlainNumber(hi));
}

// The length-to-width ratio: the fixed shapes' ratios and every custom ratio that draws.
bool ReadRatio(ItemReader& in, float& ratio) {
  if (!in.Number("length-to-width ratio", ratio)) return false;
  if (IsDrawableCustomRatio(ratio)) return true;
  return in.Refuse("length-to-width ratio",
                   "is not from .01 to below 67.5, so the building outline would have no height or width");
}

// The eleven building values. Sizes are positive and the outline stays on the drawing surface;
// the zone letters stay on the text grid. A custom shape chosen at start-up leaves the letter
// placement at 0 (its grid shows a legend instead of letters), so 0 is a sound letter value. The
// shape choice is kept as typed at the shape question, where any number is an answer.
bool ReadBuilding(ItemReader& in, Building& b) {
  return ReadRanged(in, "frame width in pixels", 0, false, kMaxFramePixW, b.FramePixW) &&
         ReadRanged(in, "frame height in pixels", 0, false, kMaxFramePixH, b.FramePixH) &&
         ReadRanged(in, "zone width in pixels", 0, false, b.FramePixW, b.ZonePixW) &&
         ReadRanged(in, "zone height in pixels", 0, false, b.FramePixH, b.ZonePixH) &&
         ReadRanged(in, "zone letter column step", 0, true, (kTextCols - 1) / 2, b.LetterColStep) &&
         ReadRanged(in, "zone letter row step", 0, true, (kTextRows - 2) / 2, b.LetterRowStep) &&
         ReadRanged(in, "first zone letter column", 0, true, kTextCols - 2 * b.LetterColStep, b.LetterCol0) &&
         ReadRatio(in, b.LWRatio) &&
         ReadRanged(in, "building length", 0, false, std::numeric_limits<float>::max(), b.BuildingLength) &&
         ReadRanged(in, "building width", 0, false, std::numeric_limits<float>::max(), b.BuildingWidth) &&
         in.Number("building shape choice", b.LWShape);
}

// Reads the problem file into `next`, whose problem tables and saved layouts were cleared.
bool ReadProblemRecords(ItemReader& in, Planner& next) {
  Problem& prob = next.Prob;
  if (!ReadCount(in, "number of departments", 1, MaxDepts, prob.DeptCount)) return false;
  const int n = DeptCountOf(prob);

  prob.TotalArea = 0;
  for (int i = 1; i <= n; ++i) {
    if (!in.Text(DeptItem("name", i), prob.DeptName[i])) return false;
    float& area = prob.DeptArea[i];
    if (!in.Number(DeptItem("area", i), area)) return false;
    if (!IsDeptAreaInRange(area)) return in.Refuse(DeptItem("area", i), "is not from .01 to 50000");
    prob.TotalArea += area;
  }

  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      std::string& code = prob.RelCode[i][j];
      if (!in.Text("code of departments " + std::to_string(i) + " and " + std::to_string(j), code)) return false;
      if (code.size() > 1) code.resize(1);
    }
  }

  if (!ReadBuilding(in, next.Bldg)) return false;

  if (!ReadCount(in, "number of products", 0, MaxProducts, prob.ProdCount)) return false;
  const int prods = RoundIndex(prob.ProdCount);
  prob.ProdInfoSupplied = 0;
  if (prods != 0) {
    float nextStart = 1;
    for (int p = 1; p <= prods; ++p) {
      const std::string prod = "product " + std::to_string(p);
      if (!in.Text("identifier of " + prod, prob.ProdName[p])) return false;
      if (!in.Number("unit loads of " + prod, prob.ProdUnitLoads[p])) return false;
      if (!IsUnitLoadsInRange(prob.ProdUnitLoads[p])) return in.Refuse("unit loads of " + prod, "is not from 0 to 50000");
      if (!in.Number("sequence start of " + prod, prob.ProdSeqStart[p])) return false;
      if (prob.ProdSeqStart[p] != nextStart) {
        return in.Refuse("sequence start of " + prod,
                         "does not follow the sequences before it (" + std::to_string(static_cast<int>(nextStart)) +
                             " expected)");
      }
      if (!ReadCount(in, "sequence length of " + prod, 0, MaxSeqEntries - nextStart + 1, prob.ProdSeqLen[p])) {
        return false;
      }
      nextStart += prob.ProdSeqLen[p];
    }
    if (!in.Number("number of sequence entries", prob.SeqTotal)) return false;
    if (prob.SeqTotal != nextStart - 1) {
      return in.Refuse("number of sequence entries",
                       "is not the sum of the sequence lengths (" + std::to_string(static_cast<int>(nextStart - 1)) +
                           ")");
    }
    const int total = RoundIndex(prob.SeqTotal);
    for (int k = 1; k <= total; ++k) {
      if (!ReadCount(in, "sequence entry " + std::to_string(k), 1, static_cast<float>(n), prob.SeqDept[k])) {
        return false;
      }
    }
    prob.ProdInfoSupplied = 1;
  }

  if (!ReadCount(in, "number of saved layouts", 0, MaxSaved, next.SavedCount)) return false;
  const int saved = RoundIndex(next.SavedCount);
  if (saved == 0) return true;

  std::array<Table<int, ZoneCount>, MaxSaved + 1> zoneLine{};
  std::array<Table<int, MaxDepts>, MaxSaved + 1> locLine{};
  for (int z = 1; z <= ZoneCount; ++z) {
    for (int l = 1; l <= saved; ++l) {
      Layout& lay = next.Saved[l].Place;
      const std::string where = SavedItem(l) + ", zone " + std::to_string(z);
      if (!ReadCount(in, where + " right place", 0, static_cast<float>(n), lay.ZoneRight[z])) return false;
      zoneLine[l][z] = in.ItemLine();
      if (!ReadCount(in, where + " left place", 0, static_cast<float>(n), lay.ZoneLeft[z])) return false;
      if (!in.Number(where + " area", lay.ZoneArea[z])) return false;
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int l = 1; l <= saved; ++l) {
      float& loc = next.Saved[l].Place.DeptLoc[i];
      const std::string what = SavedItem(l) + ", location of department " + std::to_string(i);
      if (!in.Number(what, loc)) return false;
      if (loc != 0 && !IsLocationCode(loc)) return in.Refuse(what, "is not a location code");
      locLine[l][i] = in.ItemLine();
    }
  }
  for (int l = 1; l <= saved; ++l) {
    if (!CheckSavedLayout(in, prob, next.Saved[l].Place, l, zoneLine[l], locLine[l])) return false;
  }
  return true;
}

}  // namespace


namespace {

// The counts that govern later records must lie inside the tables, whatever state the data is in
// (the recovery write may catch an entry dialogue half way).
Status CheckCount(float v, int max, const char* what) {
  if (v >= 0 && v <= static_cast<float>(max)) return Status::Success();
  std::string text;
  if (!AppendFileNumber(text, v)) text = "not a number";
  return Status::Unwritable(std::string(what) + ": " + text + " is outside 0 to " + std::to_string(max));
}

}  // namespace

Status FormatProblemFile(const Planner& p, std::string& out) {
  const Problem& prob = p.Prob;
  for (const Status& st : {CheckCount(prob.DeptCount, MaxDepts, "number of departments"),
                               CheckCount(prob.ProdCount, MaxProducts, "number of products"),
                               CheckCount(prob.SeqTotal, MaxSeqEntries, "number of sequence entries"),
                               CheckCount(p.SavedCount, MaxSaved, "number of saved layouts")}) {
    if (!st.Ok) return st;
  }
  std::string text;
  RecordWriter w(text);
  const int n = DeptCountOf(prob);

  w.Number(prob.DeptCount, "number of departments");
  w.EndRecord();
  for (int i = 1; i <= n; ++i) {
    w.Text(prob.DeptName[i], DeptItem("name", i));
    w.Number(prob.DeptArea[i], DeptItem("area", i).c_str());
    w.EndRecord();
  }
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      w.Text(prob.RelCode[i][j], "code of departments " + std::to_string(i) + " and " + std::to_string(j));
      w.EndRecord();
    }
  }
  const Building& b = p.Bldg;
  for (float v : {b.FramePixW, b.FramePixH, b.ZonePixW, b.ZonePixH, b.LetterColStep, b.LetterRowStep, b.LetterCol0,
                  b.LWRatio, b.BuildingLength, b.BuildingWidth, b.LWShape}) {
    w.Number(v, "building values");
  }
  w.EndRecord();

  w.Number(prob.ProdCount, "number of products");
  w.EndRecord();
  const int prods = RoundIndex(prob.ProdCount);
  if (prods != 0) {
    for (int q = 1; q <= prods; ++q) {
      w.Text(prob.ProdName[q], "identifier of product " + std::to_string(q));
      w.Number(prob.ProdUnitLoads[q], "unit loads");
      w.Number(prob.ProdSeqStart[q], "sequence start");
      w.Number(prob.ProdSeqLen[q], "sequence length");
      w.EndRecord();
    }
    w.Number(prob.SeqTotal, "number of sequence entries");
    w.EndRecord();
    const int total = RoundIndex(prob.SeqTotal);
    for (int k = 1; k <= total; ++k) {
      w.Number(prob.SeqDept[k], "sequence entry");
      w.EndRecord();
    }
  }

  w.Number(p.SavedCount, "number of saved layouts");
  w.EndRecord();
  const int saved = SavedCountOf(p);
  if (saved != 0) {
    for (int z = 1; z <= ZoneCount; ++z) {
      for (int l = 1; l <= saved; ++l) {
        const Layout& lay = p.Saved[l].Place;
        w.Number(lay.ZoneRight[z], "saved zone");
        w.Number(lay.ZoneLeft[z], "saved zone");
        w.Number(lay.ZoneArea[z], "saved zone area");
        w.EndRecord();
      }
    }
    for (int i = 1; i <= n; ++i) {
      for (int l = 1; l <= saved; ++l) {
        w.Number(p.Saved[l].Place.DeptLoc[i], "saved location");
        w.EndRecord();
      }
    }
  }
  if (!w.Result().Ok) return w.Result();
  out = std::move(text);
  return {};
}

Status ReadProblemText(std::string_view text, Planner& p) {
  Planner next = p;
  // A fresh problem that keeps what the file does not hold.
  Problem fresh;
  fresh.CodeLetter = p.Prob.CodeLetter;
  fresh.CodeScore = p.Prob.CodeScore;
  fresh.ZoneLetter = p.Prob.ZoneLetter;
  fresh.InnerSlotOrder = p.Prob.InnerSlotOrder;
  fresh.CornerSlotOrder = p.Prob.CornerSlotOrder;
  fresh.FlowChartActive = p.Prob.FlowChartActive;
  fresh.ProblemName = p.Prob.ProblemName;
  next.Prob = std::move(fresh);
  next.Bldg = Building{};
  next.Saved = {};
  next.SavedCount = 0;

  ItemReader in(text);
  if (!ReadProblemRecords(in, next)) return Status::Corrupt(in.Error());
  p = std::move(next);
  return {};
}

Status FormatRelFile(const Problem& prob, std::string& out) {
  if (Status st = CheckCount(prob.DeptCount, MaxDepts, "number of departments"); !st.Ok) return st;
  std::string text;
  RecordWriter w(text);
  const int n = DeptCountOf(prob);
  w.Number(prob.DeptCount, "number of departments");
  w.EndRecord();
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      w.Text(prob.RelCode[i][j], "code of departments " + std::to_string(i) + " and " + std::to_string(j));
      w.EndRecord();
    }
  }
  if (!w.Result().Ok) return w.Result();
  out = std::move(text);
  return {};
}

Status ReadRelText(std::string_view text, Problem& prob) {
  ItemReader in(text);
  float count = 0;
  if (!ReadCount(in, "number of departments", 1, MaxDepts, count)) return Status::Corrupt(in.Error());
  if (count != prob.DeptCount) {
    in.Refuse("number of departments", "differs from the " + std::to_string(DeptCountOf(prob)) +
                                           " departments of the problem; the chart in memory is kept");
    return Status::Corrupt(in.Error());
  }
  const int n = RoundIndex(count);
  auto chart = prob.RelCode;
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (!in.Text("code of departments " + std::to_string(i) + " and " + std::to_string(j), chart[i][j])) {
        return Status::Corrupt(in.Error());
      }
    }
  }
  prob.RelCode = std::move(chart);
  return {};
}

namespace {

// The file text a save would write now. The stored length and width are replaced by the ones the
// area and ratio give (as the main menu computes them), so that a problem read with other
// figures there, or not yet through the menu, is no change.
std::optional<std::string> ProblemTextNow(const Planner& p) {
  const auto now = std::make_unique<Planner>(p);
  now->OnLayoutShown = nullptr;
  UpdateBuildingSize(now->Prob, now->Bldg);
  std::string text;
  if (!FormatProblemFile(*now, text).Ok) return std::nullopt;
  return text;
}

}  // namespace

bool HasUnsavedChanges(const Planner& p) {
  if (!p.ProblemTextOnDisk) return DeptCountOf(p.Prob) > 0;
  // A problem that cannot be written as it stands has changed since it was.
  const std::optional<std::string> now = ProblemTextNow(p);
  return !now || *now != *p.ProblemTextOnDisk;
}

void MarkProblemSaved(Planner& p) { p.ProblemTextOnDisk = ProblemTextNow(p); }

}  // namespace mesa

#include "core/layout_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace mesa {

namespace {

constexpr float FrameLeft = 100;  // pixel column of the building outline's left side
constexpr float FrameTop = 1;     // pixel row of its top side

int BandOfPlace(int place) { return place / PlacesPerBand; }

// ---------------------------------------------------------------------------------------------
// Evaluation. Every step repeats the table's arithmetic in float, in the table's order; terms
// that add exactly nothing (a zero score, a zero load, a zero distance) are left out, which
// changes no sum: the sums start at +0 and x + 0 is x.

void ComputeGeometry(const SearchModel& m, const Places& pl, SearchScratch& s) {
  std::array<float, ZoneCount> zoneArea{};
  for (int z = 0; z < ZoneCount; ++z) zoneArea[z] = m.Area[pl[2 * z]] + m.Area[pl[2 * z + 1]];
  std::array<float, 3> bandArea{};
  std::array<float, 3> depth{};
  const float w = m.Width;
  const float a = m.TotalArea;
  for (int b = 0; b < 3; ++b) {
    bandArea[b] = zoneArea[3 * b] + zoneArea[3 * b + 1] + zoneArea[3 * b + 2];
    depth[b] = (bandArea[b] * w) / a;
  }
  const std::array<float, 3> centroidY = {w - 0.5f * depth[0], 0.5f * depth[1] + depth[2], 0.5f * depth[2]};
  const float line1 = std::floor(depth[0] * m.FramePixH / w);
  const float line2 = std::floor(depth[1] * m.FramePixH / w) + line1;
  const std::array<float, 3> top = {FrameTop, line1, line2};
  const std::array<float, 3> bottom = {line1, line2, m.FramePixH};
  for (int b = 0; b < 3; ++b) {
    s.TopKey[b] = top[b] == top[0] ? 0 : top[b] == top[1] ? 1 : 2;
    s.BottomKey[b] = bottom[b] == top[0] ? 0 : bottom[b] == top[1] ? 1 : bottom[b] == top[2] ? 2 : 3;
    s.BandLength[b] = 0;
  }
  for (int b = 0; b < 3; ++b) {
    if (bandArea[b] == 0) continue;
    float x = FrameLeft;
    for (int place = PlacesPerBand * b; place < PlacesPerBand * (b + 1); ++place) {
      const int d = pl[place];
      if (d == 0) continue;
      s.X1[d] = x;
      x = x + std::floor((m.Area[d] / bandArea[b]) * m.FramePixW);
      s.X2[d] = x;
      s.BandDepts[b][s.BandLength[b]++] = d;
      s.Y1[d] = top[b];
      s.Y2[d] = bottom[b];
      s.CY[d] = centroidY[b];
      s.CX[d] = ((s.X1[d] + s.X2[d]) * 0.5f - FrameLeft) * m.Length / m.FramePixW;
    }
  }
}

float Distance(const SearchScratch& s, int i, int j) {
  return std::fabs(s.CX[i] - s.CX[j]) + std::fabs(s.CY[i] - s.CY[j]);
}

// IsAdjacent of the table, without branches: the outcome of the comparisons varies from layout to
// layout, so that branches on it would mostly be mispredicted.
bool Touch(const SearchScratch& s, int a, int b) {
  const float x1a = s.X1[a], x2a = s.X2[a], y1a = s.Y1[a], y2a = s.Y2[a];
  const float x1b = s.X1[b], x2b = s.X2[b], y1b = s.Y1[b], y2b = s.Y2[b];
  const bool sideBySide = (y1a == y1b) & ((x1a == x2b) | (x1b == x2a));
  const bool stacked = ((y2a == y1b) | (y2b == y1a)) & (((x1b <= x2a) & (x2a <= x2b)) | ((x1a <= x2b) & (x2b <= x2a)));
  return sideBySide | stacked;
}

// The layout score with whole scores, from the pairs that touch, found band by band: along a band
// a department touches the next one, and the ones after it as long as those between have no width
// (a right side is the next left side); across bands only where the bands share a row, by the rule
// of Touch. The pixel columns are whole numbers, so the comparisons are those of Touch.
float WholeAdjacencyScore(const SearchModel& m, const SearchScratch& s) {
  std::array<std::uint32_t, MaxDepts + 1> touching{};
  const auto mark = [&](int a, int b) {
    touching[a] |= 1u << b;
    touching[b] |= 1u << a;
  };
  for (int b = 0; b < 3; ++b) {
    const std::array<int, PlacesPerBand>& seq = s.BandDepts[b];
    for (int i = 0; i < s.BandLength[b]; ++i) {
      const int a = seq[i];
      // A rectangle touches itself when it has no width, or its band no height.
      if (s.X1[a] == s.X2[a] || s.TopKey[b] == s.BottomKey[b]) touching[a] |= 1u << a;
      for (int j = i + 1; j < s.BandLength[b]; ++j) {
        mark(a, seq[j]);
        if (s.X1[seq[j]] != s.X2[seq[j]]) break;
      }
    }
  }
  for (int b = 0; b < 3; ++b)
    for (int c = b + 1; c < 3; ++c) {
      const bool sameTop = s.TopKey[b] == s.TopKey[c];
      const bool stacked = s.BottomKey[b] == s.TopKey[c] || s.BottomKey[c] == s.TopKey[b];
      if (!sameTop && !stacked) continue;
      for (int i = 0; i < s.BandLength[b]; ++i) {
        const int a = s.BandDepts[b][i];
        const float x1a = s.X1[a], x2a = s.X2[a];
        for (int j = 0; j < s.BandLength[c]; ++j) {
          const int d = s.BandDepts[c][j];
          const float x1d = s.X1[d], x2d = s.X2[d];
          const bool side = sameTop & ((x1a == x2d) | (x1d == x2a));
          const bool over = stacked & (((x1d <= x2a) & (x2a <= x2d)) | ((x1a <= x2d) & (x2d <= x2a)));
          if (side | over) mark(a, d);
        }
      }
    }
  int sum = 0;
  for (int a = 1; a <= m.DeptCount; ++a) {
    // Each pair once, at its lower department.
    std::uint32_t bits = touching[a] & ~((1u << a) - 1u);
    while (bits != 0) {
      sum += m.PairWhole[a][std::countr_zero(bits)];
      bits &= bits - 1;
    }
  }
  return static_cast<float>(sum) / m.AdjScoreMax;
}

float AdjacencyScore(const SearchModel& m, const SearchScratch& s) {
  if (m.WholeAdjScores) return WholeAdjacencyScore(m, s);
  float sum = 0;
  for (int k = 0; k < m.AdjPairCount; ++k) {
    const SearchModel::PairTerm& t = m.AdjPairs[k];
    // Score * 0 adds a zero, which changes no sum.
    sum = t.Score * static_cast<float>(Touch(s, t.A, t.B)) + sum;
  }
  return sum / m.AdjScoreMax;
}

float RelDistScore(const SearchModel& m, const SearchScratch& s) {
  float sum = 0;
  for (int k = 0; k < m.RelPairCount; ++k) {
    const SearchModel::PairTerm& t = m.RelPairs[k];
    sum = Distance(s, t.A, t.B) * t.Score + sum;
  }
  return sum;
}

float ProductMovement(const SearchModel& m, const SearchScratch& s) {
  float total = 0;
  for (int k = 0; k < m.MoveCount; ++k) {
    const SearchModel::MoveTerm& t = m.Moves[k];
    total = total + t.Load * Distance(s, t.To, t.From);
  }
  return total;
}

// Sorts s.Dist[1..n] into s.Sorted[1..n]. Up to 36 distances (nine departments): each goes to
// the place its rank gives, counted without branches. Beyond: a counting pass into buckets of
// equal width over 0 .. length + width, which no centroid distance exceeds (a bucket never falls as
// the distance grows, and one beyond is put into the last), then insertion sort, which only has to
// order each bucket.
void SortDistances(const SearchModel& m, int n, SearchScratch& s) {
  float* out = s.Sorted.data() + 1;
  const float* in = s.Dist.data() + 1;
  if (n <= 36) {
    for (int i = 0; i < n; ++i) {
      const float v = in[i];
      int rank = 0;
      for (int j = 0; j < i; ++j) rank += in[j] <= v;
      for (int j = i + 1; j < n; ++j) rank += in[j] < v;
      out[rank] = v;
    }
    return;
  }
  constexpr int Buckets = SearchScratch::DistanceBuckets;
  const float scale = static_cast<float>(Buckets) / (m.Length + m.Width);
  std::fill(s.Bucket.begin(), s.Bucket.end(), 0);
  std::array<std::uint8_t, MaxPairs> key{};
  for (int k = 0; k < n; ++k) {
    key[k] = static_cast<std::uint8_t>(std::min(static_cast<int>(in[k] * scale), Buckets - 1));
    ++s.Bucket[key[k] + 1];
  }
  for (int b = 1; b <= Buckets; ++b) s.Bucket[b] += s.Bucket[b - 1];
  for (int k = 0; k < n; ++k) out[s.Bucket[key[k]]++] = in[k];
  for (int k = 1; k < n; ++k) {
    const float v = out[k];
    int j = k;
    for (; j > 0 && out[j - 1] > v; --j) out[j] = out[j - 1];
    out[j] = v;
  }
}

// The R. score and, on the way, the rel-dist score: the three sums are independent chains of
// additions, run side by side.
float RScoreOf(const SearchModel& m, SearchScratch& s, float& relDist) {
  const int n = m.DeptCount;
  int k = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) s.Dist[++k] = Distance(s, i, j);
  SortDistances(m, m.PairCount, s);
  float rel = 0;
  float lower = 0;
  float upper = 0;
  const int common = std::min(m.RelPairCount, m.BoundTermCount);
  for (int t = 0; t < common; ++t) {
    const SearchModel::PairTerm& r = m.RelPairs[t];
    rel = s.Dist[r.Index] * r.Score + rel;
    const SearchModel::BoundTerm& b = m.BoundTerms[t];
    lower = lower + b.Score * s.Sorted[b.Rank];
    upper = upper + b.Score * s.Sorted[m.PairCount + 1 - b.Rank];
  }
  for (int t = common; t < m.RelPairCount; ++t) rel = s.Dist[m.RelPairs[t].Index] * m.RelPairs[t].Score + rel;
  for (int t = common; t < m.BoundTermCount; ++t) {
    const SearchModel::BoundTerm& b = m.BoundTerms[t];
    lower = lower + b.Score * s.Sorted[b.Rank];
    upper = upper + b.Score * s.Sorted[m.PairCount + 1 - b.Rank];
  }
  relDist = rel;
  if (upper - lower == 0) upper = upper + 0.001f;
  return 1 - ((rel - lower) / (upper - lower));
}

float Figure(const SearchModel& m, SearchScratch& s, SearchObjective objective) {
  switch (objective) {
    case SearchObjective::Adjacency:
      return AdjacencyScore(m, s);
    case SearchObjective::RScore: {
      float relDist = 0;
      return RScoreOf(m, s, relDist);
    }
    case SearchObjective::RelDist:
      return RelDistScore(m, s);
    case SearchObjective::Movement:
      return ProductMovement(m, s);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Random numbers of the search: xoshiro256** seeded by splitmix64, so that a seed gives the same
// draws on every platform (the standard library's distributions are not fixed).

class SearchRandom {
 public:
  explicit SearchRandom(std::uint64_t seed) {
    for (auto& word : state_) {
      seed += 0x9e3779b97f4a7c15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      word = z ^ (z >> 31);
    }
  }
  std::uint64_t Next() {
    const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
  }
  // Uniform on 0..n-1, n below 2^31.
  int Below(int n) { return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32); }
  // Uniform on [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  std::array<std::uint64_t, 4> state_{};
};

// ---------------------------------------------------------------------------------------------
// The budget: layouts evaluated, and the caller's clock read every ClockStride layouts.

constexpr int ClockStride = 2048;

class Budget {
 public:
  Budget(const SearchRequest& r, std::int64_t evaluationEnd, double secondsEnd)
      : request_(r), evaluationEnd_(evaluationEnd), secondsEnd_(secondsEnd) {}

  // Counts one evaluation; false once the budget is spent (the evaluation is then not made). On the
  // clock the first evaluation of each share of the budget is always made, so that however short
  // the time there is a layout to report for every objective; a count of evaluations is kept to.
  bool Take() {
    if (first_ && request_.MaxEvaluations == 0 && request_.Clock != nullptr) {
      first_ = false;
      ++count_;
      return true;
    }
    if (spent_) return false;
    if (request_.MaxEvaluations > 0 || request_.Clock == nullptr) {
      if (count_ >= evaluationEnd_) return Spend();
    } else if (count_ % ClockStride == 0 && request_.Clock->ElapsedSeconds() >= secondsEnd_) {
      return Spend();
    }
    ++count_;
    return true;
  }
  bool Spent() const { return spent_; }
  std::int64_t Count() const { return count_; }
  std::int64_t Remaining() const {
    return request_.MaxEvaluations > 0 || request_.Clock == nullptr ? evaluationEnd_ - count_
                                                                    : std::numeric_limits<std::int64_t>::max();
  }
  void SetEnd(std::int64_t evaluationEnd, double secondsEnd) {
    evaluationEnd_ = evaluationEnd;
    secondsEnd_ = secondsEnd;
    spent_ = false;
    first_ = true;
  }

 private:
  bool Spend() {
    spent_ = true;
    return false;
  }
  const SearchRequest& request_;
  std::int64_t evaluationEnd_;
  double secondsEnd_;
  std::int64_t count_ = 0;
  bool spent_ = false;
  bool first_ = true;
};

double Elapsed(const SearchRequest& r) { return r.Clock != nullptr ? r.Clock->ElapsedSeconds() : 0; }

// ---------------------------------------------------------------------------------------------
// What every part of the search shares: the model, the kept places, and the layouts found.

unsigned ObjectiveMask(const SearchModel& m) {
  unsigned mask = 0;
  for (int k = 0; k < ObjectiveCount; ++k)
    if (k != static_cast<int>(SearchObjective::Movement) || m.HasProducts) mask |= 1u << k;
  return mask;
}

struct Candidate {
  Places Place{};
  TableFigures Figures{};
};

// The found layouts that no other found layout is at least as good as on every objective and better
// on one; a layout whose figures equal one already held adds nothing. When full, a new layout that
// displaces none is not taken.
struct Archive {
  static constexpr int Capacity = MaxFoundLayouts;
  unsigned Mask = 0;
  int Count = 0;
  std::array<Candidate, Capacity> Entries{};

  static bool SameFigures(const TableFigures& a, const TableFigures& b, unsigned mask) {
    for (int k = 0; k < ObjectiveCount; ++k) {
      if ((mask & (1u << k)) == 0) continue;
      const auto o = static_cast<SearchObjective>(k);
      if (ObjectiveValue(a, o) != ObjectiveValue(b, o)) return false;
    }
    return true;
  }

  void Offer(const Places& place, const TableFigures& f) {
    for (int i = 0; i < Count; ++i)
      if (Dominates(Entries[i].Figures, f, Mask) || SameFigures(Entries[i].Figures, f, Mask)) return;
    int kept = 0;
    for (int i = 0; i < Count; ++i)
      if (!Dominates(f, Entries[i].Figures, Mask)) Entries[kept++] = Entries[i];
    Count = kept;
    if (Count < Capacity) Entries[Count++] = {place, f};
  }
};

struct Best {
  bool Found = false;
  float Value = 0;
  Places Place{};
  std::int64_t Evaluations = 0;
  double Seconds = 0;
  void Offer(float value, const Places& place) {
    if (Found && !(value < Value)) return;
    Found = true;
    Value = value;
    Place = place;
  }
};

struct SearchState {
  const SearchModel& M;
  const SearchRequest& Request;
  Places Kept{};                       // the kept departments at their places, 0 elsewhere
  std::array<int, PlaceCount> Movable{};  // the places that do not hold a kept department
  int MovableCount = 0;
  std::array<int, MaxDepts> FreeDepts{};
  int FreeCount = 0;
  SearchScratch Scratch{};
  std::array<Best, ObjectiveCount> Bests{};
  Archive Found{};
  Budget Spend;

  SearchState(const SearchModel& m, const SearchRequest& r) : M(m), Request(r), Spend(r, 0, 0) {
    Found.Mask = ObjectiveMask(m);
    Table<bool, MaxDepts> kept{};
    if (r.HasStart) {
      for (int d = 1; d <= m.DeptCount; ++d) {
        if (!r.Keep[d]) continue;
        const int code = RoundIndex(r.Start.DeptLoc[d]);
        const int place = 2 * (code / 100 - 1) + (code % 100 - 1);
        if (code == 0 || place < 0 || place >= PlaceCount) continue;
        Kept[place] = d;
        kept[d] = true;
      }
    }
    for (int p = 0; p < PlaceCount; ++p)
      if (Kept[p] == 0) Movable[MovableCount++] = p;
    for (int d = 1; d <= m.DeptCount; ++d)
      if (!kept[d]) FreeDepts[FreeCount++] = d;
  }

  float Evaluate(const Places& pl, SearchObjective o) { return EvaluateObjective(M, pl, o, Scratch); }
};

// ---------------------------------------------------------------------------------------------
// Exhaustive enumeration. The geometry of a layout depends only on the departments of each band
// in their order along it and on each band's area; so a band is enumerated as a sequence, and its
// places only as far as they can change the band's area (the grouping of the sequence into zones,
// which matters only when sums of areas round).

struct BandClass {
  int Length = 0;                      // departments in the band
  std::array<int, PlacesPerBand> Kept{};  // per position in the sequence: kept department or 0
  int RepCount = 0;
  std::array<std::uint8_t, 27> Reps{};  // place masks: one per zone grouping that may matter
};

struct BandClasses {
  int Count = 0;
  std::array<BandClass, 64> Classes{};
};

std::array<int, 3> ZoneSizes(unsigned mask) {
  return {std::popcount(mask & 3u), std::popcount(mask & 12u), std::popcount(mask & 48u)};
}

BandClasses ClassesOfBand(const SearchModel& m, const Places& kept, int band) {
  BandClasses out;
  unsigned keptMask = 0;
  for (int i = 0; i < PlacesPerBand; ++i)
    if (kept[PlacesPerBand * band + i] != 0) keptMask |= 1u << i;
  for (unsigned mask = 0; mask < 64; ++mask) {
    if ((mask & keptMask) != keptMask) continue;
    BandClass c;
    for (int i = 0; i < PlacesPerBand; ++i)
      if (mask & (1u << i)) c.Kept[c.Length++] = kept[PlacesPerBand * band + i];
    BandClass* same = nullptr;
    for (int k = 0; k < out.Count; ++k)
      if (out.Classes[k].Length == c.Length && out.Classes[k].Kept == c.Kept) same = &out.Classes[k];
    if (same == nullptr) {
      same = &out.Classes[out.Count++];
      *same = c;
    } else if (m.ExactAreas) {
      continue;
    }
    bool known = false;
    for (int r = 0; r < same->RepCount; ++r) known = known || ZoneSizes(same->Reps[r]) == ZoneSizes(mask);
    if (!known) same->Reps[same->RepCount++] = static_cast<std::uint8_t>(mask);
  }
  return out;
}

int FreeSlots(const BandClass& c) {
  int n = 0;
  for (int i = 0; i < c.Length; ++i) n += c.Kept[i] == 0 ? 1 : 0;
  return n;
}

std::int64_t Factorial(int n) {
  std::int64_t f = 1;
  for (int k = 2; k <= n; ++k) f *= k;
  return f;
}

template <typename Visit>
void ForEachFrame(const std::array<BandClasses, 3>& bands, int freeCount, Visit&& visit) {
  for (int a = 0; a < bands[0].Count; ++a)
    for (int b = 0; b < bands[1].Count; ++b)
      for (int c = 0; c < bands[2].Count; ++c) {
        const std::array<const BandClass*, 3> frame = {&bands[0].Classes[a], &bands[1].Classes[b],
                                                       &bands[2].Classes[c]};
        if (FreeSlots(*frame[0]) + FreeSlots(*frame[1]) + FreeSlots(*frame[2]) != freeCount) continue;
        if (!visit(frame)) return;
      }
}

std::array<BandClasses, 3> AllBandClasses(const SearchModel& m, const Places& kept) {
  return {ClassesOfBand(m, kept, 0), ClassesOfBand(m, kept, 1), ClassesOfBand(m, kept, 2)};
}

// The area of a band holding `seq` in the places of `mask`, summed as the table sums it.
float BandAreaOf(const SearchModel& m, const std::array<int, PlacesPerBand>& seq, unsigned mask) {
  std::array<float, 3> zone{};
  int k = 0;
  for (int z = 0; z < 3; ++z) {
    float left = 0, right = 0;
    if (mask & (1u << (2 * z))) left = m.Area[seq[k++]];
    if (mask & (1u << (2 * z + 1))) right = m.Area[seq[k++]];
    zone[z] = left + right;
  }
  return zone[0] + zone[1] + zone[2];
}

// Records one evaluated layout; false when the budget is spent.
bool EnumerateOne(SearchState& st, const Places& pl) {
  if (!st.Spend.Take()) return false;
  if (st.Request.AllObjectives) {
    const TableFigures f = EvaluateAllFigures(st.M, pl, st.Scratch);
    for (int k = 0; k < ObjectiveCount; ++k)
      if (st.Found.Mask & (1u << k)) st.Bests[k].Offer(ObjectiveValue(f, static_cast<SearchObjective>(k)), pl);
    st.Found.Offer(pl, f);
  } else {
    const auto k = static_cast<int>(st.Request.Objective);
    st.Bests[k].Offer(st.Evaluate(pl, st.Request.Objective), pl);
  }
  return true;
}

// Every layout of one frame: the free departments in every order over the free positions (Heap's
// order), and for each band every zone grouping that gives another band area.
bool EnumerateFrame(SearchState& st, const std::array<const BandClass*, 3>& frame) {
  const int n = st.FreeCount;
  std::array<int, MaxDepts> perm{};
  std::copy(st.FreeDepts.begin(), st.FreeDepts.begin() + n, perm.begin());
  std::array<int, MaxDepts> counter{};

  // One zone grouping per band: the places of the free positions are fixed, and each order differs
  // from the one before by the two departments Heap's order exchanges.
  const bool single = frame[0]->RepCount == 1 && frame[1]->RepCount == 1 && frame[2]->RepCount == 1;
  std::array<int, MaxDepts> slotPlace{};
  Places fixed{};
  if (single) {
    int slot = 0;
    for (int b = 0; b < 3; ++b) {
      int position = 0;
      for (int i = 0; i < PlacesPerBand; ++i) {
        if ((frame[b]->Reps[0] & (1u << i)) == 0) continue;
        const int kept = frame[b]->Kept[position++];
        if (kept != 0) fixed[PlacesPerBand * b + i] = kept;
        else slotPlace[slot++] = PlacesPerBand * b + i;
      }
    }
    for (int t = 0; t < n; ++t) fixed[slotPlace[t]] = perm[t];
  }

  const auto visit = [&]() {
    if (single) return EnumerateOne(st, fixed);
    std::array<std::array<int, PlacesPerBand>, 3> seq{};
    int next = 0;
    for (int b = 0; b < 3; ++b)
      for (int i = 0; i < frame[b]->Length; ++i) seq[b][i] = frame[b]->Kept[i] != 0 ? frame[b]->Kept[i] : perm[next++];
    // The groupings of each band that give distinct areas.
    std::array<std::array<std::uint8_t, 27>, 3> masks{};
    std::array<int, 3> maskCount{};
    for (int b = 0; b < 3; ++b) {
      std::array<float, 27> seen{};
      for (int r = 0; r < frame[b]->RepCount; ++r) {
        const float area = BandAreaOf(st.M, seq[b], frame[b]->Reps[r]);
        bool dup = false;
        for (int k = 0; k < maskCount[b]; ++k) dup = dup || seen[k] == area;
        if (dup) continue;
        seen[maskCount[b]] = area;
        masks[b][maskCount[b]++] = frame[b]->Reps[r];
      }
    }
    for (int r0 = 0; r0 < maskCount[0]; ++r0)
      for (int r1 = 0; r1 < maskCount[1]; ++r1)
        for (int r2 = 0; r2 < maskCount[2]; ++r2) {
          const std::array<unsigned, 3> chosen = {masks[0][r0], masks[1][r1], masks[2][r2]};
          Places pl{};
          for (int b = 0; b < 3; ++b) {
            int k = 0;
            for (int i = 0; i < PlacesPerBand; ++i)
              if (chosen[b] & (1u << i)) pl[PlacesPerBand * b + i] = seq[b][k++];
          }
          if (!EnumerateOne(st, pl)) return false;
        }
    return true;
  };

  if (!visit()) return false;
  int i = 1;
  while (i < n) {
    if (counter[i] < i) {
      const int j = i % 2 == 0 ? 0 : counter[i];
      std::swap(perm[j], perm[i]);
      if (single) {
        fixed[slotPlace[j]] = perm[j];
        fixed[slotPlace[i]] = perm[i];
      }
      if (!visit()) return false;
      ++counter[i];
      i = 1;
    } else {
      counter[i] = 0;
      ++i;
    }
  }
  return true;
}

bool Enumerate(SearchState& st) {
  const std::array<BandClasses, 3> bands = AllBandClasses(st.M, st.Kept);
  bool complete = true;
  ForEachFrame(bands, st.FreeCount, [&](const std::array<const BandClass*, 3>& frame) {
    complete = EnumerateFrame(st, frame);
    return complete;
  });
  return complete;
}

// ---------------------------------------------------------------------------------------------
// Simulated annealing over exchanges of the contents of two movable places (a free place
// included, which moves a department there), each run polished by steepest descent.

class Walk {
 public:
  Walk(SearchState& st, SearchObjective o, SearchRandom& rng) : st_(st), o_(o), rng_(rng) {}

  // A random layout: the free departments in random movable places.
  void RandomStart() {
    place_ = st_.Kept;
    std::array<int, PlaceCount> order{};
    std::copy(st_.Movable.begin(), st_.Movable.begin() + st_.MovableCount, order.begin());
    for (int k = st_.MovableCount - 1; k > 0; --k) std::swap(order[k], order[rng_.Below(k + 1)]);
    for (int k = 0; k < st_.FreeCount; ++k) place_[order[k]] = st_.FreeDepts[k];
  }
  // The start layout with the free departments it lacks put into random free places.
  void FromLayout(const Places& from) {
    place_ = from;
    std::array<bool, MaxDepts + 1> placed{};
    for (const int d : place_) placed[d] = true;
    for (int k = 0; k < st_.FreeCount; ++k) {
      const int d = st_.FreeDepts[k];
      if (placed[d]) continue;
      int p = 0;
      do p = st_.Movable[rng_.Below(st_.MovableCount)];
      while (place_[p] != 0);
      place_[p] = d;
    }
  }
  void Shake(int exchanges) {
    for (int k = 0; k < exchanges; ++k) {
      int a = 0, b = 0;
      if (PickExchange(a, b)) std::swap(place_[a], place_[b]);
    }
  }

  // False when the budget ended the run before it had a value.
  bool Begin() {
    if (!st_.Spend.Take()) return false;
    value_ = st_.Evaluate(place_, o_);
    Record();
    return true;
  }

  // An exchange that changes nothing: two free places, or a department and a free place of its
  // band with no department between them (the order along the band stays; with exact areas so
  // does the band's area).
  bool Idle(int a, int b) const {
    if (place_[a] == 0 && place_[b] == 0) return true;
    if (place_[a] != 0 && place_[b] != 0) return false;
    if (!st_.M.ExactAreas || BandOfPlace(a) != BandOfPlace(b)) return false;
    for (int p = std::min(a, b) + 1; p < std::max(a, b); ++p)
      if (place_[p] != 0) return false;
    return true;
  }

  // Two random movable places whose exchange changes the layout; false when the draw gives none.
  bool PickExchange(int& a, int& b) {
    a = st_.Movable[rng_.Below(st_.MovableCount)];
    b = st_.Movable[rng_.Below(st_.MovableCount)];
    return a != b && !Idle(a, b);
  }

  void Anneal(std::int64_t steps, double startTemperature) {
    if (st_.MovableCount < 2 || steps <= 0) return;
    const double endTemperature = startTemperature * 1e-3;
    const double cool = std::pow(endTemperature / startTemperature, 1.0 / static_cast<double>(steps));
    double t = startTemperature;
    for (std::int64_t step = 0; step < steps; ++step, t *= cool) {
      int a = 0, b = 0;
      if (!PickExchange(a, b)) continue;
      if (!st_.Spend.Take()) return;
      std::swap(place_[a], place_[b]);
      const float v = st_.Evaluate(place_, o_);
      const double delta = static_cast<double>(v) - static_cast<double>(value_);
      if (delta <= 0 || rng_.Unit() < std::exp(-delta / t)) {
        value_ = v;
        if (delta < 0) Record();
      } else {
        std::swap(place_[a], place_[b]);
      }
    }
  }

  // Steepest descent: the best exchange of all pairs of movable places while one improves.
  void Descend() {
    for (;;) {
      int bestA = -1, bestB = -1;
      float bestV = value_;
      for (int i = 0; i < st_.MovableCount; ++i)
        for (int j = i + 1; j < st_.MovableCount; ++j) {
          const int a = st_.Movable[i], b = st_.Movable[j];
          if (Idle(a, b)) continue;
          if (!st_.Spend.Take()) return;
          std::swap(place_[a], place_[b]);
          const float v = st_.Evaluate(place_, o_);
          std::swap(place_[a], place_[b]);
          if (v < bestV) {
            bestV = v;
            bestA = a;
            bestB = b;
          }
        }
      if (bestA < 0) return;
      std::swap(place_[bestA], place_[bestB]);
      value_ = bestV;
      Record();
    }
  }

  // The mean worsening of random exchanges from here: the scale of the run's temperature.
  double WorseningScale(int samples) {
    double sum = 0;
    int worse = 0;
    for (int k = 0; k < samples; ++k) {
      int a = 0, b = 0;
      if (!PickExchange(a, b)) continue;
      if (!st_.Spend.Take()) break;
      std::swap(place_[a], place_[b]);
      const float v = st_.Evaluate(place_, o_);
      std::swap(place_[a], place_[b]);
      if (v > value_) {
        sum += static_cast<double>(v) - static_cast<double>(value_);
        ++worse;
      }
    }
    return worse > 0 ? sum / worse : 1.0;
  }

  void OfferToArchive() {
    if (!st_.Request.AllObjectives) return;
    const TableFigures f = EvaluateAllFigures(st_.M, place_, st_.Scratch);
    st_.Found.Offer(place_, f);
  }

 private:
  void Record() { st_.Bests[static_cast<int>(o_)].Offer(value_, place_); }

  SearchState& st_;
  SearchObjective o_;
  SearchRandom& rng_;
  Places place_{};
  float value_ = 0;
};

// Steps of one annealing run: enough for the run to settle on problems of this size.
std::int64_t RunSteps(const SearchState& st) {
  return 300LL * st.MovableCount * std::max(st.FreeCount, 1);
}

void Anneal(SearchState& st, SearchObjective o, SearchRandom& rng) {
  for (int run = 0; !st.Spend.Spent(); ++run) {
    Walk walk(st, o, rng);
    const Best& best = st.Bests[static_cast<int>(o)];
    double temperatureFactor = 1.0;
    if (run == 0 && st.Request.HasStart) {
      walk.FromLayout(PlacesFromLayout(st.Request.Start, st.M.DeptCount));
    } else if (run % 3 == 2 && best.Found) {
      // Every third run starts near the best so far, cooler.
      walk.FromLayout(best.Place);
      walk.Shake(std::max(2, st.FreeCount / 3));
      temperatureFactor = 0.25;
    } else {
      walk.RandomStart();
    }
    if (!walk.Begin()) return;
    if (run == 0 && st.Request.HasStart) walk.Descend();
    const double scale = walk.WorseningScale(64);
    // The start accepts a mean worsening with odds of about 1 in 3.
    const double t0 = temperatureFactor * scale / std::log(3.0);
    std::int64_t steps = RunSteps(st);
    // With a count of evaluations, no run is cut short where another would start.
    steps = std::min(steps, std::max<std::int64_t>(st.Spend.Remaining() / 2, 0));
    walk.Anneal(steps, t0);
    walk.Descend();
    walk.OfferToArchive();
  }
}

// Adds a layout to the result; a best already there for another objective gains this one, and a
// layout whose figures equal those of one already there adds nothing.
void AddFound(SearchResult& result, unsigned mask, const Places& pl, const TableFigures& f, unsigned bestOf,
              bool proved, std::int64_t evaluations, double seconds) {
  for (int i = 0; i < result.FoundCount; ++i) {
    FoundLayout& same = result.Found[i];
    if (same.Place == pl) {
      same.BestOf |= bestOf;
      return;
    }
    if (bestOf == 0 && Archive::SameFigures(same.Figures, f, mask)) return;
  }
  if (result.FoundCount >= MaxFoundLayouts) return;
  result.Found[result.FoundCount++] = {pl, f, bestOf, proved, evaluations, seconds};
}

}  // namespace

float ObjectiveValue(const TableFigures& f, SearchObjective objective) {
  switch (objective) {
    case SearchObjective::Adjacency:
      return -f.AdjScore;
    case SearchObjective::RScore:
      return -f.RScore;
    case SearchObjective::RelDist:
      return f.RelDist;
    case SearchObjective::Movement:
      return f.ProdMove;
  }
  return 0;
}

bool Dominates(const TableFigures& a, const TableFigures& b, unsigned mask) {
  bool better = false;
  for (int k = 0; k < ObjectiveCount; ++k) {
    if ((mask & (1u << k)) == 0) continue;
    const auto o = static_cast<SearchObjective>(k);
    const float va = ObjectiveValue(a, o), vb = ObjectiveValue(b, o);
    if (va > vb) return false;
    better = better || va < vb;
  }
  return better;
}

Layout LayoutFromPlaces(const Problem& prob, const Places& places) {
  Layout l;
  for (int z = 1; z <= ZoneCount; ++z) {
    const int left = places[2 * (z - 1)];
    const int right = places[2 * (z - 1) + 1];
    l.ZoneLeft[z] = static_cast<float>(left);
    l.ZoneRight[z] = static_cast<float>(right);
    float area = 0;
    if (left != 0) {
      area = area + prob.DeptArea[left];
      l.DeptLoc[left] = static_cast<float>(100 * z + 1);
    }
    if (right != 0) {
      area = area + prob.DeptArea[right];
      l.DeptLoc[right] = static_cast<float>(100 * z + 2);
    }
    l.ZoneArea[z] = area;
  }
  return l;
}

Places PlacesFromLayout(const Layout& layout, int deptCount) {
  Places pl{};
  for (int z = 1; z <= ZoneCount; ++z) {
    const int left = RoundIndex(layout.ZoneLeft[z]);
    const int right = RoundIndex(layout.ZoneRight[z]);
    pl[2 * (z - 1)] = left >= 1 && left <= deptCount ? left : 0;
    pl[2 * (z - 1) + 1] = right >= 1 && right <= deptCount ? right : 0;
  }
  return pl;
}

SearchModel BuildSearchModel(const Problem& prob, const Building& bldg, const DeptScores& scores) {
  SearchModel m;
  const int n = std::clamp(RoundIndex(prob.DeptCount), 0, MaxDepts);
  m.DeptCount = n;
  m.ExactAreas = prob.TotalArea <= 16777216.0f;
  for (int d = 1; d <= n; ++d) {
    m.Area[d] = prob.DeptArea[d];
    m.ExactAreas = m.ExactAreas && prob.DeptArea[d] == std::floor(prob.DeptArea[d]);
  }
  m.TotalArea = prob.TotalArea;
  m.Width = bldg.BuildingWidth;
  m.Length = bldg.BuildingLength;
  m.FramePixW = bldg.FramePixW;
  m.FramePixH = bldg.FramePixH;
  m.AdjScoreMax = scores.AdjScoreMax;
  m.HasProducts = prob.ProdInfoSupplied != 0;

  const auto inProblem = [n](int d) { return d >= 1 && d <= n; };
  for (int k = 1; k <= CodeKinds; ++k) {
    const int count = std::min(RoundIndex(scores.CodeCount[k]), MaxDepts * MaxDepts);
    const float score = prob.CodeScore[k];
    for (int e = 1; e <= count; ++e) {
      const float entry = scores.CodePairs[k][e];
      const float aw = std::floor(entry * 0.01f);
      const int a = RoundIndex(aw);
      const int b = RoundIndex(entry - 100 * aw);
      if (!inProblem(a) || !inProblem(b) || score == 0) continue;
      m.AdjPairs[m.AdjPairCount++] = {a, b, score, 0};
    }
  }
  // Whole adjacency scores whose magnitudes add up to less than 2^24.
  float magnitude = 0;
  m.WholeAdjScores = true;
  for (int k = 0; k < m.AdjPairCount; ++k) {
    const float score = m.AdjPairs[k].Score;
    magnitude += std::fabs(score);
    m.WholeAdjScores = m.WholeAdjScores && score == std::floor(score) && std::fabs(score) < 16777216.0f;
  }
  m.WholeAdjScores = m.WholeAdjScores && magnitude < 16777216.0f;
  if (m.WholeAdjScores) {
    for (int k = 0; k < m.AdjPairCount; ++k) {
      const SearchModel::PairTerm& t = m.AdjPairs[k];
      m.PairWhole[std::min(t.A, t.B)][std::max(t.A, t.B)] += static_cast<int>(t.Score);
    }
  }

  int index = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      ++index;
      if (scores.PairScore[j][i] != 0) m.RelPairs[m.RelPairCount++] = {i, j, scores.PairScore[j][i], index};
    }

  const float nf = static_cast<float>(n);
  m.PairCount = std::min(RoundIndex((nf - 1) * nf * 0.5f), n * (n - 1) / 2);
  const int scored = std::min(m.PairCount, scores.PairScoreListLen);
  for (int r = 1; r <= scored; ++r)
    if (scores.PairScoreList[r] != 0) m.BoundTerms[m.BoundTermCount++] = {r, scores.PairScoreList[r]};

  if (m.HasProducts) {
    const int products = std::min(RoundIndex(prob.ProdCount), MaxProducts);
    for (int prod = 1; prod <= products; ++prod) {
      const int start = RoundIndex(prob.ProdSeqStart[prod]);
      const int last = std::min(start + RoundIndex(prob.ProdSeqLen[prod]) - 1, MaxSeqEntries);
      for (int s = std::max(start + 1, 2); s <= last; ++s) {
        const int from = RoundIndex(prob.SeqDept[s - 1]);
        const int to = RoundIndex(prob.SeqDept[s]);
        if (!inProblem(from) || !inProblem(to) || from == to || prob.ProdUnitLoads[prod] == 0) continue;
        m.Moves[m.MoveCount++] = {from, to, prob.ProdUnitLoads[prod]};
      }
    }
  }
  return m;
}

float EvaluateObjective(const SearchModel& m, const Places& places, SearchObjective objective, SearchScratch& s) {
  ComputeGeometry(m, places, s);
  TableFigures f;
  const float v = Figure(m, s, objective);
  switch (objective) {
    case SearchObjective::Adjacency:
      f.AdjScore = v;
      break;
    case SearchObjective::RScore:
      f.RScore = v;
      break;
    case SearchObjective::RelDist:
      f.RelDist = v;
      break;
    case SearchObjective::Movement:
      f.ProdMove = v;
      break;
  }
  return ObjectiveValue(f, objective);
}

TableFigures EvaluateAllFigures(const SearchModel& m, const Places& places, SearchScratch& s) {
  ComputeGeometry(m, places, s);
  TableFigures f;
  f.AdjScore = AdjacencyScore(m, s);
  f.RScore = RScoreOf(m, s, f.RelDist);
  f.ProdMove = m.HasProducts ? ProductMovement(m, s) : 0;
  return f;
}

std::int64_t CountDistinctLayouts(const SearchModel& m, const SearchRequest& request, std::int64_t cap) {
  const SearchState st(m, request);
  const std::array<BandClasses, 3> bands = AllBandClasses(m, st.Kept);
  const std::int64_t perFrame = st.FreeCount <= 20 ? Factorial(st.FreeCount) : -1;
  if (perFrame < 0 || perFrame > cap) return -1;
  std::int64_t total = 0;
  ForEachFrame(bands, st.FreeCount, [&](const std::array<const BandClass*, 3>&) {
    total += perFrame;
    return total <= cap;
  });
  return total <= cap ? total : -1;
}

namespace {

// Layouts up to this many are enumerated whole; beyond, the annealing searches them.
constexpr std::int64_t ExhaustiveLimit = 4'000'000;
constexpr std::int64_t UnboundedEvaluations = 4'000'000;

}  // namespace

void RunLayoutSearch(const SearchModel& m, const SearchRequest& request, SearchResult& result) {
  result = SearchResult{};
  SearchState st(m, request);
  const unsigned mask = request.AllObjectives ? st.Found.Mask : 1u << static_cast<int>(request.Objective);
  const std::int64_t distinct = CountDistinctLayouts(m, request, ExhaustiveLimit);
  // Without a count and without a clock, the count a search of two seconds would about reach.
  const std::int64_t evaluations =
      request.MaxEvaluations > 0 || request.Clock != nullptr ? request.MaxEvaluations : UnboundedEvaluations;
  const bool enumerate = distinct >= 0 && (evaluations == 0 || distinct <= evaluations);

  if (enumerate) {
    st.Spend.SetEnd(evaluations, request.Seconds);
    result.Exhaustive = Enumerate(st);
    const double seconds = Elapsed(request);
    for (int k = 0; k < ObjectiveCount; ++k) {
      st.Bests[k].Evaluations = st.Spend.Count();
      st.Bests[k].Seconds = seconds;
    }
  } else {
    SearchRandom rng(request.Seed);
    const int objectives = std::popcount(mask);
    int done = 0;
    for (int k = 0; k < ObjectiveCount; ++k) {
      if ((mask & (1u << k)) == 0) continue;
      ++done;
      const std::int64_t before = st.Spend.Count();
      // Each objective has its share of the evaluations or of the time.
      st.Spend.SetEnd(evaluations * done / objectives, request.Seconds * done / objectives);
      Anneal(st, static_cast<SearchObjective>(k), rng);
      st.Bests[k].Evaluations = st.Spend.Count() - before;
      st.Bests[k].Seconds = Elapsed(request);
      if (request.AllObjectives && st.Bests[k].Found) {
        st.Found.Offer(st.Bests[k].Place, EvaluateAllFigures(m, st.Bests[k].Place, st.Scratch));
      }
    }
  }
  result.Evaluations = st.Spend.Count();

  double previousSeconds = 0;
  for (int k = 0; k < ObjectiveCount; ++k) {
    if ((mask & (1u << k)) == 0 || !st.Bests[k].Found) continue;
    const Best& b = st.Bests[k];
    const double seconds = enumerate ? b.Seconds : b.Seconds - previousSeconds;
    if (!enumerate) previousSeconds = b.Seconds;
    AddFound(result, mask, b.Place, EvaluateAllFigures(m, b.Place, st.Scratch), 1u << k, result.Exhaustive, b.Evaluations,
             seconds);
  }
  if (request.AllObjectives) {
    // The others in the order of their adjacency scores, best first.
    std::array<int, Archive::Capacity> order{};
    for (int i = 0; i < st.Found.Count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.begin() + st.Found.Count, [&](int a, int b) {
      return st.Found.Entries[a].Figures.AdjScore > st.Found.Entries[b].Figures.AdjScore;
    });
    for (int i = 0; i < st.Found.Count; ++i) {
      const Candidate& c = st.Found.Entries[order[i]];
      AddFound(result, mask, c.Place, c.Figures, 0, false, result.Evaluations, Elapsed(request));
    }
  }
}

}  // namespace mesa

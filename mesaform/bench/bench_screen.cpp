// Cost of the screen services: one full transcript frame (text and drawing surface) and one
// full draw of the building-shape screen.
#include <benchmark/benchmark.h>

#include <istream>
#include <ostream>
#include <streambuf>

#include "bench_fixture.h"
#include "dialogue/building_shape.h"
#include "screen/front_ends.h"
#include "screen/screen.h"

namespace {

// Answers "1" for ever.
class EndlessAnswers : public std::streambuf {
 public:
  EndlessAnswers() { setg(line_, line_, line_ + 2); }

 protected:
  int_type underflow() override {
    setg(line_, line_, line_ + 2);
    return traits_type::to_int_type(line_[0]);
  }

 private:
  char line_[2] = {'1', '\n'};
};

using mesa::bench::Discard;

struct Bench {
  EndlessAnswers answers;
  Discard discard;
  std::istream in{&answers};
  std::ostream out{&discard};
  mesa::Screen scr{mesa::MakeTranscriptFrontEnd(in, out)};
};

void FillMenu(mesa::Screen& scr) {
  scr.Cls();
  for (int r = 1; r <= 24; ++r) {
    scr.Locate(r, 1);
    scr.Print("ROW " + std::to_string(r) + std::string(60, 'X'), false);
  }
  scr.Locate(22, 10);
}

void BM_TranscriptFrameText(benchmark::State& state) {
  Bench b;
  FillMenu(b.scr);
  mesa::FrontEnd& front = b.scr.Front();
  int frame = 0;
  for (auto _ : state) benchmark::DoNotOptimize(front.ReadLine(b.scr, ++frame));
}
BENCHMARK(BM_TranscriptFrameText);

void BM_TranscriptFrameGraphics(benchmark::State& state) {
  Bench b;
  b.scr.Cls();
  b.scr.SetGraphicsMode();
  mesa::DrawBuildingShapes(b.scr);
  b.scr.Locate(23, 1);
  b.scr.Print("SELECT DESIRED L/W RATIO (1,2,3,4,5) ? ", false);
  mesa::FrontEnd& front = b.scr.Front();
  int frame = 0;
  for (auto _ : state) benchmark::DoNotOptimize(front.ReadLine(b.scr, ++frame));
}
BENCHMARK(BM_TranscriptFrameGraphics);

// Clear, switch to the drawing surface, the five outlines with their labels, and the question.
void BM_BuildingShapeScreenDraw(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.scr.Cls();
    b.scr.SetGraphicsMode();
    mesa::DrawBuildingShapes(b.scr);
    b.scr.Locate(23, 1);
    b.scr.Print("SELECT DESIRED L/W RATIO (1,2,3,4,5) ? ", false);
    benchmark::DoNotOptimize(b.scr.PixelAt(50, 20));
  }
}
BENCHMARK(BM_BuildingShapeScreenDraw);

}  // namespace

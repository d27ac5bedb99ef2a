// Cost of the screen services: one full transcript frame (text and drawing surface), one frame
// encoded for the browser page (text screen, and drawing surface), one full draw of the
// building-shape screen, the terminal's cells of that screen, and its picture as the terminal
// sends it where it shows kitty graphics (bytes per frame as a counter).
#include <benchmark/benchmark.h>

#include <istream>
#include <ostream>
#include <streambuf>

#include "bench_fixture.h"
#include "dialogue/building_shape.h"
#include "screen/cell_map.h"
#include "screen/front_ends.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "screen/terminal_pixels.h"
#include "screen/web_protocol.h"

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

// Clear, switch to the drawing surface, the five outlines with their labels, and the question.
void DrawShapeScreen(mesa::Screen& scr) {
  scr.Cls();
  scr.SetGraphicsMode();
  mesa::DrawBuildingShapes(scr);
  scr.Locate(23, 1);
  scr.Print("SELECT DESIRED L/W RATIO (1,2,3,4,5) ? ", false);
}

void BM_TranscriptFrameGraphics(benchmark::State& state) {
  Bench b;
  DrawShapeScreen(b.scr);
  mesa::FrontEnd& front = b.scr.Front();
  int frame = 0;
  for (auto _ : state) benchmark::DoNotOptimize(front.ReadLine(b.scr, ++frame));
}
BENCHMARK(BM_TranscriptFrameGraphics);

// The message that carries a frame to the browser page: a text screen of 24 full rows...
void BM_WebFrameMessageText(benchmark::State& state) {
  Bench b;
  FillMenu(b.scr);
  int frame = 0;
  for (auto _ : state) benchmark::DoNotOptimize(mesa::FrameMessage(b.scr, ++frame, false));
}
BENCHMARK(BM_WebFrameMessageText);

// ... and the drawing surface with the building shapes (its pixels packed and in base64).
void BM_WebFrameMessageGraphics(benchmark::State& state) {
  Bench b;
  DrawShapeScreen(b.scr);
  int frame = 0;
  for (auto _ : state) benchmark::DoNotOptimize(mesa::FrameMessage(b.scr, ++frame, false));
}
BENCHMARK(BM_WebFrameMessageGraphics);

// The building-shape screen drawn from the start.
void BM_BuildingShapeScreenDraw(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    DrawShapeScreen(b.scr);
    benchmark::DoNotOptimize(b.scr.PixelAt(50, 20));
  }
}
BENCHMARK(BM_BuildingShapeScreenDraw);

void BM_TerminalCellsOfShapeScreen(benchmark::State& state) {
  Bench b;
  DrawShapeScreen(b.scr);
  mesa::ShownCells cells{};
  for (auto _ : state) {
    mesa::MapScreenCells(b.scr, cells);
    benchmark::DoNotOptimize(cells[0]);
  }
}
BENCHMARK(BM_TerminalCellsOfShapeScreen);

// Paint, PNG, base64 in kitty chunks: what a changed frame costs on a kitty terminal.
void BM_KittyPictureOfShapeScreen(benchmark::State& state) {
  Bench b;
  DrawShapeScreen(b.scr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string sent = mesa::KittyTransmitPng(mesa::EncodePicturePng(mesa::PaintPicture(b.scr)), 1);
    bytes = sent.size();
    benchmark::DoNotOptimize(sent.data());
  }
  state.counters["bytes_sent"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KittyPictureOfShapeScreen)->Unit(benchmark::kMillisecond);

}  // namespace

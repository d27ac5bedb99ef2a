// An in-process transcript session for the layout screens: scripted answers in, the frames the
// screen showed out, split into their header and 25 rows.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "screen/front_ends.h"
#include "base/number_format.h"
#include "screen/screen.h"

namespace mesa::testing {

struct Frame {
  std::string header;             // "=== frame K graphics at R,C" or "=== pause ..."
  std::vector<std::string> rows;  // rows[1..25]; rows[0] unused
};

class TranscriptSession {
 public:
  // One answer per line of `answers`.
  explicit TranscriptSession(const std::string& answers)
      : in_(answers), scr_(MakeTranscriptFrontEnd(in_, out_)) {}

  Screen& Scr() { return scr_; }
  std::string Output() const { return out_.str(); }

  std::vector<Frame> Frames() const {
    std::vector<Frame> frames;
    std::istringstream lines(out_.str());
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("=== ", 0) == 0) {
        frames.push_back(Frame{line, {""}});
      } else if (!frames.empty()) {
        frames.back().rows.push_back(line);
      }
    }
    return frames;
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  Screen scr_;
};

// The frame as one text, rows joined by line ends, for comparing whole pictures.
inline std::string FrameText(const Frame& f) {
  std::string text = f.header + "\n";
  for (size_t r = 1; r < f.rows.size(); ++r) text += f.rows[r] + "\n";
  return text;
}

// The character at (row, col) of a frame row, ' ' past its end.
inline char CharAt(const Frame& f, int row, int col) {
  const std::string& r = f.rows.at(static_cast<size_t>(row));
  return static_cast<size_t>(col) <= r.size() ? r[static_cast<size_t>(col - 1)] : ' ';
}

// The free-format number that starts at `col` of a frame row; a test failure when there is none.
inline float NumberAt(const Frame& f, int row, int col) {
  const std::string& r = f.rows.at(static_cast<size_t>(row));
  std::string text = static_cast<size_t>(col) <= r.size() ? r.substr(static_cast<size_t>(col - 1)) : "";
  text = text.substr(0, text.find(' ', 1));
  const auto v = ParseNumber(text);
  EXPECT_TRUE(v.has_value()) << "no number at row " << row << " column " << col << ": '" << text << "'";
  return v.value_or(-1e9f);
}

}  // namespace mesa::testing

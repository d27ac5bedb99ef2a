// Pixels in the terminal: what the terminal's answers to the query mean (scripted answers), the
// wait for them over a pipe and over a pseudo-terminal whose settings come back unchanged, and the
// kitty sequences, decoded here and compared with the picture the PNG front end writes.
#include "screen/terminal_pixels.h"

#include <fcntl.h>
#include <png.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screen/front_ends.h"
#include "screen/picture.h"
#include "tests/screen/test_grey_png.h"

namespace mesa {
namespace {

namespace fs = std::filesystem;

// Checks terminal pixel support from three sides: parsing scripted replies, asking over real
// descriptors, and building the kitty graphics commands. The parsing and asking tests share the
// two reply strings declared here. The command tests split the produced bytes with Sequences;
// Transmitted builds on it, checks the chunk rules, joins the payloads and decodes them with
// FromBase64, so what went in can be compared with what a terminal would receive.
const std::string KittyOk = "\x1b_Gi=31;OK\x1b\\";
// The reply to the attributes request marks the end of the answers: in the cases below, complete
// is true just where it arrived whole.
const std::string Attributes = "\x1b[?62;22c";

TEST(PixelAnswer, WhatTheTerminalSaid) {
  struct Case {
    const char* what;
    std::string bytes;
    // The two flags are independent: an OK followed by cut-off attributes gives kitty true and
    // complete false.
    bool kitty, complete;
    // Bytes that belong to neither answer, in their order of arrival, so that keys pressed during
    // the query are not lost. An answer cut off in the middle does not count as typed.
    std::string typed;
  };
  const Case cases[] = {
      {"kitty graphics, then the attributes", KittyOk + Attributes, true, true, ""},
      {"the graphics query refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\" + Attributes, false, true, ""},
      {"the attributes alone (sixel among them, not used)", "\x1b[?62;4;22c", false, true, ""},
      {"another image's OK", "\x1b_Gi=7;OK\x1b\\" + Attributes, false, true, ""},
      {"more keys in the graphics answer", "\x1b_Gi=31,p=0;OK\x1b\\" + Attributes, true, true, ""},
      {"keys typed around the answers", "ab" + KittyOk + "c" + Attributes + "d", true, true, "abcd"},
      {"an arrow key is a key", "\x1b[A" + Attributes, false, true, "\x1b[A"},
      {"the graphics answer cut off", "\x1b_Gi=31;O", false, false, ""},
      {"the attributes cut off", KittyOk + "\x1b[?62;2", true, false, ""},
      {"nothing", "", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelAnswer a = ParsePixelAnswer(c.bytes);
    EXPECT_EQ(a.kitty, c.kitty);
    EXPECT_EQ(a.complete, c.complete);
    EXPECT_EQ(a.typed, c.typed);
  }
}

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  // Closing the write end first lets read return 0 once the buffered bytes are used up; with it
  // open, the loop would block for ever.
  std::string ReadAll() {
    ::close(fd[1]);
    // Puts a valid descriptor back in the slot, so the destructor does not close a number that is
    // already closed and may have been reused.
    fd[1] = ::open("/dev/null", O_WRONLY);
    std::string s;
    char buf[256];
    for (ssize_t n; (n = ::read(fd[0], buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
  }
  int fd[2] = {-1, -1};
};

TEST(PixelQuery, AskedOnceAndTheAnswerReadInPieces) {
  Pipe toTerminal, fromTerminal;
  // The nine bytes are one typed key and the start of the graphics answer, split before its OK, so
  // the parser has to keep an unfinished answer between reads.
  ASSERT_EQ(::write(fromTerminal.fd[1], "x\x1b_Gi=31;", 9), 9);
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::string more = "OK\x1b\\" + Attributes;
    EXPECT_EQ(::write(fromTerminal.fd[1], more.data(), more.size()), static_cast<ssize_t>(more.size()));
  });
  const PixelAnswer a = AskPixelSupport(fromTerminal.fd[0], toTerminal.fd[1], 5000);
  // The thread uses the pipe by reference and must end before the pipe is destroyed; a thread
  // still joinable at its destruction would end the program.
  rest.join();
  EXPECT_TRUE(a.kitty);
  EXPECT_TRUE(a.complete);
  EXPECT_EQ(a.typed, "x");
  EXPECT_EQ(toTerminal.ReadAll(), PixelQuery());
}

TEST(PixelQuery, ATerminalThatNeverAnswersIsNotWaitedFor) {
  Pipe toTerminal, fromTerminal;
  // The write end of fromTerminal stays open, so no end of file arrives and the time limit alone
  // can end the wait.
  const PixelAnswer a = AskPixelSupport(fromTerminal.fd[0], toTerminal.fd[1], 50);
  EXPECT_FALSE(a.kitty);
  EXPECT_FALSE(a.complete);
  EXPECT_EQ(a.typed, "");
}

TEST(PixelQuery, ATerminalGetsItsSettingsBack) {
  // The master end plays the terminal and the slave end the program's side. O_NOCTTY keeps the
  // pair from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  // Echo and line editing must be on at the start; were they off already, equal settings
  // afterwards would prove nothing.
  ASSERT_TRUE(before.c_lflag & ECHO);
  ASSERT_TRUE(before.c_lflag & ICANON);
  // The terminal's answer is there before the wait (no line end: only a read without line
  // editing sees it).
  const std::string answer = KittyOk + Attributes;
  // These bytes are queued before the settings change, so a change that discards pending input
  // would lose the answer.
  ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  const PixelAnswer a = AskPixelSupport(slave, slave, 2000);
  EXPECT_TRUE(a.kitty);
  EXPECT_TRUE(a.complete);
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  ::close(slave);
  ::close(master);
}

// --- The kitty sequences -------------------------------------------------------------------------

struct Sequence {
  std::string keys, payload;
};

// The graphics sequences in `bytes`, each "ESC _ G keys ; payload ESC \"; anything else fails.
std::vector<Sequence> Sequences(const std::string& bytes) {
  std::vector<Sequence> out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    EXPECT_EQ(bytes.compare(i, 3, "\x1b_G"), 0) << "at " << i;
    const std::size_t end = bytes.find("\x1b\\", i);
    // Without a proper start and end there is no known place to go on from, so the loop stops with
    // what it has.
    if (end == std::string::npos || bytes.compare(i, 3, "\x1b_G") != 0) {
      ADD_FAILURE() << "not a graphics sequence at " << i;
      break;
    }
    const std::string body = bytes.substr(i + 3, end - i - 3);
    const std::size_t semi = body.find(';');
    // With no semicolon, semi is npos, so the first substr takes the whole body as keys and the
    // payload is empty.
    out.push_back({body.substr(0, semi), semi == std::string::npos ? "" : body.substr(semi + 1)});
    i = end + 2;
  }
  return out;
}

std::string FromBase64(const std::string& text) {
  std::string out;
  std::uint32_t v = 0;
  int bits = 0;
  for (char ch : text) {
    int d;
    if (ch >= 'A' && ch <= 'Z') d = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') d = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') d = ch - '0' + 52;
    else if (ch == '+') d = 62;
    else if (ch == '/') d = 63;
    else if (ch == '=') break;
    else {
      ADD_FAILURE() << "not base64: " << static_cast<int>(ch);
      return out;
    }
    v = v << 6 | static_cast<std::uint32_t>(d);
    bits += 6;
    // Each character adds 6 bits, and a byte is taken from the top as soon as 8 are waiting. For
    // "Zg==", 25 and 32 make 1632 with 12 bits; shifted right by 4 that is 102, "f". The 4 bits
    // left over are dropped at the "=".
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

// The payload of a transmission, checked chunk by chunk: the first carries the keys, every one but
// the last says more follows, none is longer than 4096.
std::string Transmitted(const std::string& bytes, int id) {
  const std::vector<Sequence> seqs = Sequences(bytes);
  std::string data;
  for (std::size_t k = 0; k < seqs.size(); ++k) {
    const bool last = k + 1 == seqs.size();
    const std::string more = last ? "m=0" : "m=1";
    if (k == 0) {
      EXPECT_EQ(seqs[k].keys, "a=t,f=100,t=d,q=2,i=" + std::to_string(id) + "," + more);
    } else {
      EXPECT_EQ(seqs[k].keys, more);
    }
    EXPECT_LE(seqs[k].payload.size(), 4096u);
    EXPECT_EQ(seqs[k].payload.size() % 4, 0u);
    // Decoding waits until the chunks are joined, and it stops at the first "=", so padding inside
    // an earlier chunk would cut the result short and show up in the comparison.
    data += seqs[k].payload;
  }
  return FromBase64(data);
}

TEST(KittyPicture, BytesOfEveryLengthComeBackWhole) {
  // The known base64 forms, and lengths around the chunk size.
  EXPECT_EQ(Sequences(KittyTransmitPng("foobar", 3)).at(0).payload, "Zm9vYmFy");
  EXPECT_EQ(Sequences(KittyTransmitPng("fooba", 3)).at(0).payload, "Zm9vYmE=");
  EXPECT_EQ(Sequences(KittyTransmitPng("foob", 3)).at(0).payload, "Zm9vYg==");
  // 3072 bytes make exactly 4096 base64 characters, the most one chunk may hold; 3073 make 4100
  // and need a second chunk.
  for (std::size_t n : {0u, 1u, 2u, 3u, 3071u, 3072u, 3073u, 6144u, 10000u}) {
    std::string bytes;
    // As 131 is odd, 256 bytes in a row take on all values, zero and those above 127 included.
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xFF);
    EXPECT_EQ(Transmitted(KittyTransmitPng(bytes, 9), 9), bytes) << n << " bytes";
  }
}

using mesa::testing::Grey;
using mesa::testing::DecodeGrey;

TEST(KittyPicture, TheTerminalGetsThePictureThePngFrontEndWrites) {
  std::istringstream in;
  std::ostringstream out;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  scr.Cls();
  scr.SetGraphicsMode();
  scr.PenTo(50, 20);
  scr.Draw("R90 D30 L90 U30");
  scr.PrintAt(8, 11, "SEL. 1", false);
  scr.PrintAt(23, 1, "MAKE SELECTION ? ", false);

  std::string templ = (fs::temp_directory_path() / "mesaform-pixels-XXXXXX").string();
  // mkdtemp replaces the X's in place, so templ holds the real folder name from here on.
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const fs::path file = fs::path(templ) / "frame.png";
  WriteScreenPng(scr, file);
  std::ostringstream written;
  written << std::ifstream(file, std::ios::binary).rdbuf();
  fs::remove_all(templ);

  const std::string sent = Transmitted(KittyTransmitPng(EncodePicturePng(PaintPicture(scr)), 1), 1);
  const Grey shown = DecodeGrey(sent), png = DecodeGrey(written.str());
  ASSERT_EQ(shown.width, static_cast<png_uint_32>(PictureWidth));
  ASSERT_EQ(shown.height, static_cast<png_uint_32>(PictureHeight));
  EXPECT_EQ(png.width, shown.width);
  EXPECT_EQ(png.height, shown.height);
  EXPECT_TRUE(shown.pixels == png.pixels) << "the picture differs from the PNG front end's";
  int lit = 0;
  for (png_byte p : shown.pixels) lit += p != 0;
  // Two blank pictures would be equal too; counting the lit pixels rules that out.
  EXPECT_GT(lit, 1000) << "the outline and the text are in it";
}

TEST(KittyPicture, PlacementsCoverEveryRowButTheAnswers) {
  // Rows 1..7 and 9..25 around an answer on row 8: the picture rows of the two parts and of row 8
  // add up to the whole picture.
  const int answerRow = 8;
  // 960 picture rows over 25 text rows give 38.4 each. The edges at 268.8 and 307.2 both go up to
  // the next whole row, 269 and 308, leaving 39 for the answer: 269 + 39 + 652 = 960.
  const int above = PictureRowOfTextRow(answerRow), belowTop = PictureRowOfTextRow(answerRow + 1);
  EXPECT_EQ(PictureRowOfTextRow(1), 0);
  EXPECT_EQ(PictureRowOfTextRow(TextRows + 1), PictureHeight);
  EXPECT_EQ(above, 269);
  EXPECT_EQ(belowTop, 308);
  // Both parts show image 1 under different placement numbers, since a second placement with the
  // same number would replace the first.
  const std::vector<Sequence> top = Sequences(KittyPlace(1, 1, PictureWidth, 0, above, answerRow - 1));
  const std::vector<Sequence> bottom =
      Sequences(KittyPlace(1, 2, PictureWidth, belowTop, PictureHeight - belowTop, TextRows - answerRow));
  ASSERT_EQ(top.size(), 1u);
  ASSERT_EQ(bottom.size(), 1u);
  EXPECT_EQ(top[0].keys, "a=p,q=2,C=1,i=1,p=1,x=0,y=0,w=1280,h=269,c=80,r=7");
  EXPECT_EQ(bottom[0].keys, "a=p,q=2,C=1,i=1,p=2,x=0,y=308,w=1280,h=652,c=80,r=17");
  EXPECT_EQ(Sequences(KittyDelete(1, false)).at(0).keys, "a=d,q=2,d=i,i=1");
  EXPECT_EQ(Sequences(KittyDelete(1, true)).at(0).keys, "a=d,q=2,d=I,i=1");
}

}  // namespace
}  // namespace mesa

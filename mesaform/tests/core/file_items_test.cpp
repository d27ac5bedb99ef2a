// The item form of the planner's files: records written comma-separated with CR LF ends, items read
// whatever the lines, a round trip of numbers, and the refusals that name the item and its line.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/file_items.h"

namespace mesa {
namespace {

// Checks the writer and the reader of the item form, first each against literal text and then
// against each other. The writer appends to a string the caller owns and keeps its status for
// Result, while the reader hands out items strictly in sequence, so a caller must ask for them in
// the order and kind in which they were written. The label passed with each item does not go into
// the file; it only names the item in an error message.
TEST(FileItems, RecordsAreCommaSeparatedWithCrLf) {
  std::string text;
  RecordWriter w(text);
  w.Number(2.0f, "count");
  w.EndRecord();
  w.Text("OFFICE", "name");
  w.Number(400.0f, "area");
  w.EndRecord();
  w.Text("STORE", "name");
  w.Number(0.5f, "area");
  w.EndRecord();
  w.Text("E", "code");
  w.EndRecord();
  w.Text("", "code");
  w.EndRecord();
  w.Number(450.0f, "a");
  w.Number(-1.35f, "b");
  w.Number(12345678.0f, "c");
  w.EndRecord();
  EXPECT_TRUE(w.Result().Ok);
  // Numbers carry at most seven significant digits and no zero before the point: 0.5 becomes .5
  // and 12345678 becomes 1.234568E+07. An empty text still writes its two quotes, so it remains an
  // item of its own.
  EXPECT_EQ(text, "2\r\n\"OFFICE\",400\r\n\"STORE\",.5\r\n\"E\"\r\n\"\"\r\n450,-1.35,1.234568E+07\r\n");
}

TEST(FileItems, ReaderTakesItemsWhateverTheLines) {
  // Mixes blanks around items, a comma directly before a line end, a bare LF and a closing blank
  // line. The comma and the line end after it separate only once, otherwise an empty item would
  // appear before "A B".
  ItemReader in("  2 ,\r\n\"A B\",  .5\r\n\"\",1.234568E+07\nX,3\r\n\r\n");
  float v = 0;
  std::string s;
  ASSERT_TRUE(in.Number("first", v));
  EXPECT_EQ(v, 2.0f);
  ASSERT_TRUE(in.Text("second", s));
  EXPECT_EQ(s, "A B");
  ASSERT_TRUE(in.Number("third", v));
  EXPECT_EQ(v, 0.5f);
  ASSERT_TRUE(in.Text("fourth", s));
  EXPECT_EQ(s, "");
  ASSERT_TRUE(in.Number("fifth", v));
  EXPECT_EQ(v, 12345680.0f);
  ASSERT_TRUE(in.Text("sixth", s));
  EXPECT_EQ(s, "X");  // an unquoted text ends at the comma
  EXPECT_FALSE(in.AtEnd());
  ASSERT_TRUE(in.Number("seventh", v));
  EXPECT_EQ(v, 3.0f);
  // The blank line still left in the input does not count as an item.
  EXPECT_TRUE(in.AtEnd());
}

TEST(FileItems, WrittenTextReadsBack) {
  const float values[] = {1350.0f, 1.0f / 3, 42.6907f, -0.001f, 3.4e38f};
  std::string text;
  RecordWriter w(text);
  for (const float v : values) {
    w.Text("N", "name");
    w.Number(v, "value");
    w.EndRecord();
  }
  ASSERT_TRUE(w.Result().Ok);
  ItemReader in(text);
  for (const float v : values) {
    std::string s;
    float read = 0;
    ASSERT_TRUE(in.Text("name", s));
    EXPECT_EQ(s, "N");
    ASSERT_TRUE(in.Number("value", read));
    // Not an exact comparison, because seven digits cannot hold every float: one third written as
    // .3333333 reads back one float step lower.
    EXPECT_FLOAT_EQ(read, v);
  }
  EXPECT_TRUE(in.AtEnd());
}

TEST(FileItems, BadItemsNameTheItemAndTheLine) {
  {
    ItemReader in("2\r\n\"A\",abc\r\n");
    float v = 0;
    std::string s;
    ASSERT_TRUE(in.Number("count", v));
    ASSERT_TRUE(in.Text("name", s));
    EXPECT_FALSE(in.Number("area of department 1", v));
    EXPECT_EQ(in.Error(), "area of department 1 (line 2): \"abc\" is not a number");
  }
  {
    ItemReader in("2\r\n");
    float v = 0;
    std::string s;
    ASSERT_TRUE(in.Number("count", v));
    EXPECT_FALSE(in.Text("name of department 1", s));
    EXPECT_EQ(in.Error(), "name of department 1 (line 2): the file ends before this item");
  }
}

TEST(FileItems, WhatTheFormCannotHoldIsUnwritable) {
  struct Case {
    const char* Name;
    std::string Text;
    float Number;
    const char* Message;
  };
  const Case cases[] = {
      {"a double quote", "SAY \"HI\"", 1, "name: \"SAY \"HI\"\" holds a double quote or a line end, which the file cannot hold"},
      {"a line end", "TWO\nLINES", 1, "name: \"TWO\nLINES\" holds a double quote or a line end, which the file cannot hold"},
      {"a number that is not finite", "OK", std::numeric_limits<float>::infinity(), "value: the value is not a finite number"},
  };
  for (const Case& c : cases) {
    std::string text;
    RecordWriter w(text);
    w.Text(c.Text, "name");
    // In the first two cases this number is valid, so the checks below also require that a later
    // good item does not erase the earlier failure.
    w.Number(c.Number, "value");
    EXPECT_FALSE(w.Result().Ok) << c.Name;
    EXPECT_EQ(w.Result().Kind, StatusKind::Unwritable) << c.Name;
    EXPECT_EQ(w.Result().Message, c.Message) << c.Name;
  }
}

}  // namespace
}  // namespace mesa

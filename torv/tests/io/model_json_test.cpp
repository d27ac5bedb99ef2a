// The model document: what it reads (defaults, names and numbers of stations), every refusal with
// its JSON pointer, the names the report's 5 columns can tell apart, the numbers written with the
// shortest digits that read back bit for bit, and a written model that reads back to itself.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "io/model_json.h"
#include "io/report.h"

namespace torv_test {
namespace {

using nlohmann::ordered_json;
using torv::ModelInput;
using torv::ReadModelJson;

// Base document for most tests below. It leaves out "vehicles", "value" and two of the three
// "frequency" members so that the defaults show, and it names stations both by name and by number.
// The change table indexes into it by position and quotes its names in the expected messages, so
// an edit here means editing those rows too.
const char* const SmallModel = R"({
  "title": "Two-machine cell",
  "options": {"routing_echo": 0, "input_summary": 0, "station_detail": 3, "sensitivity": 1},
  "pallets": 3,
  "transport": {"name": "AGV", "minutes_per_move": 1.5},
  "stations": [{"name": "LATHE", "servers": 1}, {"name": "MILL", "servers": 2}, {"name": "GRIND", "servers": 1}],
  "products": [
    {"name": "SHAFT", "fraction": 1, "routing": [
      {"station": "LATHE", "minutes": 4},
      {"station": 2, "minutes": 6.25, "frequency": 0.5},
      {"station": "GRIND", "minutes": 1e-3}
    ]}
  ]
})";

// The other form of a model: with no product types the visit frequencies and minutes stand at the
// stations, and "operations_per_item" must be given. SmallModel with that same member is refused,
// so the two forms need separate base documents.
const char* const ModelWithoutTypes = R"({
  "title": "One cell",
  "options": {"routing_echo": 1, "input_summary": 1, "station_detail": 1, "sensitivity": 0},
  "pallets": 4,
  "transport": {"name": "AGV", "vehicles": 2, "minutes_per_move": 0.5, "operations_per_item": 3},
  "stations": [{"name": "M1", "servers": 1, "visit_frequency": 1, "minutes_per_operation": 2.5}]
})";

// Turns a read into a comparable string: the text of the RunError, or "(accepted)" when nothing is
// thrown, so a document wrongly let through shows up as a plain mismatch. An exception of another
// type is not caught here and fails the test that called.
std::string Refusal(const std::string& text) {
  try {
    // The model read is dropped, since the throw is what counts. The name given here is the
    // "m.json: " that starts each expected message.
    ReadModelJson(text, "m.json");
  } catch (const torv::RunError& e) {
    return e.what();
  }
  return "(accepted)";
}

// Reads both base documents and compares fields with ==, which is exact. That holds because values
// such as 1.5, 6.25 and 0.5 have exact binary forms; a value such as 1e-3 needs the care taken
// with the last step.
TEST(ModelJsonRead, ValuesDefaultsAndStationsByNameOrNumber) {
  const ModelInput in = ReadModelJson(SmallModel, "m.json");
  EXPECT_EQ(in.Title, "Two-machine cell");
  EXPECT_EQ(in.StationDetailLevel, 3);
  EXPECT_EQ(in.SensitivityFlag, 1);
  EXPECT_EQ(in.ItemCount, 3);
  EXPECT_EQ(in.Transport.Name, "AGV");
  EXPECT_EQ(in.Transport.Vehicles, 1);  // missing: 1
  EXPECT_EQ(in.Transport.MinutesPerMove, 1.5);
  // ASSERT rather than EXPECT, because the lines below index into the vector and would run past
  // its end if stations were missing.
  ASSERT_EQ(in.Stations.size(), 3u);
  EXPECT_EQ(in.Stations[1].Name, "MILL");
  EXPECT_EQ(in.Stations[1].Servers, 2);
  EXPECT_EQ(in.Stations[1].VisitFrequency, 0.0);  // with product types: the sums start at 0
  ASSERT_EQ(in.Products.size(), 1u);
  const torv::ProductInput& p = in.Products[0];
  EXPECT_EQ(p.Value, 1.0);  // missing: 1
  ASSERT_EQ(p.Routing.size(), 3u);
  // Stations are numbered from 1 in a routing step, whichever way the document names them: "LATHE"
  // becomes 1, the number 2 stays 2, and "GRIND" becomes 3. The vector in.Stations counts from 0,
  // so step station 2 is in.Stations[1].
  EXPECT_EQ(p.Routing[0].Station, 1);
  EXPECT_EQ(p.Routing[0].Frequency, 1.0f);  // missing: 1
  EXPECT_EQ(p.Routing[1].Station, 2);
  EXPECT_EQ(p.Routing[1].Frequency, 0.5f);
  EXPECT_EQ(p.Routing[2].Station, 3);
  // A single-precision field is its digits rounded once to float, as a deck's field is.
  EXPECT_EQ(p.Routing[2].Minutes, std::strtof("1e-3", nullptr));

  const ModelInput plain = ReadModelJson(ModelWithoutTypes, "m.json");
  EXPECT_TRUE(plain.Products.empty());
  EXPECT_EQ(plain.Transport.OperationsPerItem, 3.0f);
  EXPECT_EQ(plain.Stations[0].MinutesPerOperation, 2.5);
}

// One change to a valid document: the member at pointer set to the JSON text raw, or removed
// when raw is empty; and the refusal it must give.
struct Change {
  // A JSON pointer, in which ~1 stands for a slash and ~0 for a tilde inside a member name. A
  // pointer to a member the document lacks adds that member, which is how the unknown-member rows
  // work.
  std::string pointer;
  // JSON text, not a C++ value: a string must bring its own quotes, as in "\"3\"", while 3 without
  // them is a number.
  std::string raw;
  // The expected text without the leading "m.json: ", which the loops put in front.
  std::string message;
};

// Applies one change to a fresh parse of base and gives back the document as text. The ordered
// type keeps the members in the order base has them, so the changed document differs in nothing
// but the one place and its spacing and number format.
std::string Changed(const char* base, const Change& c) {
  ordered_json doc = ordered_json::parse(base);
  const ordered_json::json_pointer at(c.pointer);
  if (c.raw.empty()) {
    // Removal goes through the parent, by key. Erasing by key works on objects and throws on
    // arrays, so a row with an empty raw must point at an object's member and not at an array
    // element.
    doc[at.parent_pointer()].erase(at.back());
    return doc.dump();
  }
  // A placeholder keeps the value's text exactly as written (1e400 has no double to hold it).
  doc[at] = "@@value@@";
  std::string text = doc.dump();
  // 11 is the nine characters of @@value@@ plus its two quotes. The quotes go as well, so raw 5
  // lands in the text as a number and not as a string.
  text.replace(text.find("\"@@value@@\""), 11, c.raw);
  return text;
}

TEST(ModelJsonRead, EveryRefusalNamesThePointerAndWhatIsWrong) {
  // One byte over the longest title of 80.
  const std::string longTitle(81, 'x');
  const std::string longTitleRaw = "\"" + longTitle + "\"";
  // Each row makes one change to a valid document. Many rows sit just past a limit: 0 and 246
  // around pallets 1 to 245, or 2147483648, one more than a signed 32-bit integer holds. The
  // refusal can stand elsewhere than the change: renaming station 2 to "LATHE" is refused at the
  // first routing step, which can no longer tell stations 1 and 2 apart by name, while "LATHES" is
  // refused at the station itself because it differs from "LATHE" beyond the fifth column.
  const Change changes[] = {
      {"/title", "", "/title: is missing"},
      {"/title", "5", "/title: is a number, not a string"},
      {"/title", longTitleRaw, "/title: \"" + longTitle + "\" is longer than 80 bytes"},
      {"/title", "\"a\\nb\"", "/title: \"a\\x0ab\" holds a line feed (byte 2)"},
      {"/colour", "1", "/colour: is not a member of a model (its members: title, options, pallets, transport, "
                       "stations, products)"},
      {"/~0a~1b", "1", "/~0a~1b: is not a member of a model (its members: title, options, pallets, transport, "
                     "stations, products)"},
      {"/options", "[]", "/options: is an array, not an object"},
      {"/options/routing_echo", "10", "/options/routing_echo: 10 is not a digit from 0 to 9"},
      {"/options/station_detail", "-1", "/options/station_detail: -1 is not a digit from 0 to 9"},
      {"/options/sensitivity", "", "/options/sensitivity: is missing"},
      {"/options/extra", "1", "/options/extra: is not a member of the options (its members: routing_echo, "
                              "input_summary, station_detail, sensitivity)"},
      {"/pallets", "0", "/pallets: 0 is not a number of pallets from 1 to 245"},
      {"/pallets", "246", "/pallets: 246 is not a number of pallets from 1 to 245"},
      {"/pallets", "99999999999999999999", "/pallets: 99999999999999999999 is not a number of pallets from 1 to 245"},
      {"/pallets", "2.5", "/pallets: 2.5 is not a whole number"},
      {"/pallets", "1e1", "/pallets: 1e1 is not a whole number"},
      {"/pallets", "\"3\"", "/pallets: is a string, not a whole number"},
      {"/pallets", "null", "/pallets: is null, not a whole number"},
      {"/pallets", "1e400", "/pallets: 1e400 is beyond double precision"},
      {"/transport", "", "/transport: is missing"},
      {"/transport/name", "", "/transport/name: is missing"},
      {"/transport/vehicles", "0", "/transport/vehicles: 0 is not a number of vehicles of 1 or more"},
      {"/transport/vehicles", "2147483648", "/transport/vehicles: 2147483648 is not a number of vehicles of 1 or more"},
      {"/transport/minutes_per_move", "1e400", "/transport/minutes_per_move: 1e400 is beyond double precision"},
      {"/transport/minutes_per_move", "true", "/transport/minutes_per_move: is a boolean, not a number"},
      {"/transport/operations_per_item", "2",
       "/transport/operations_per_item: is given by the routings when there are product types; leave it out"},
      {"/stations", "{}", "/stations: is an object, not an array"},
      {"/stations/1/servers", "0", "/stations/1/servers: 0 is not a server count of 1 or more"},
      {"/stations/1/servers", "", "/stations/1/servers: is missing"},
      {"/stations/1/speed", "3", "/stations/1/speed: is not a member of a station (its members: name, servers, "
                                 "visit_frequency, minutes_per_operation)"},
      {"/stations/1/name", "\"LATHES\"", "/stations/1/name: \"LATHES\" and \"LATHE\" at /stations/0/name would "
                                         "both print as \"LATHE\" in the report's 5 columns"},
      {"/stations/1/name", "\"AGV  \"", "/stations/1/name: \"AGV  \" and \"AGV\" at /transport/name would both "
                                        "print as \"AGV  \" in the report's 5 columns"},
      {"/stations/1/name", "\"LATHE\"", "/products/0/routing/0/station: \"LATHE\" is the name of stations 1 and 2; "
                                         "give the station's number"},
      {"/products", "{}", "/products: is an object, not an array"},
      {"/products/0/name", "", "/products/0/name: is missing"},
      {"/products/0/fraction", "", "/products/0/fraction: is missing"},
      {"/products/0/fraction", "1e400", "/products/0/fraction: 1e400 is beyond double precision"},
      {"/products/0/value", "-1", "/products/0/value: -1 is not a positive value of one item"},
      {"/products/0/value", "0", "/products/0/value: 0 is not a positive value of one item"},
      {"/products/0/routing", "[]", "/products/0/routing: is empty; a routing has 1 step or more"},
      {"/products/0/routing", "", "/products/0/routing: is missing"},
      {"/products/0/routing/0/cost", "1", "/products/0/routing/0/cost: is not a member of a routing step (its "
                                          "members: station, minutes, frequency)"},
      {"/products/0/routing/2/station", "\"GRND\"",
       "/products/0/routing/2/station: \"GRND\" is not a station (stations: LATHE, MILL, GRIND)"},
      {"/products/0/routing/2/station", "\"AGV\"",
       "/products/0/routing/2/station: \"AGV\" is the transport, not a workstation (stations: LATHE, MILL, GRIND)"},
      {"/products/0/routing/2/station", "4",
       "/products/0/routing/2/station: 4 is not a workstation number from 1 to 3"},
      {"/products/0/routing/2/station", "0",
       "/products/0/routing/2/station: 0 is not a workstation number from 1 to 3"},
      {"/products/0/routing/2/station", "1.5", "/products/0/routing/2/station: 1.5 is not a whole number"},
      {"/products/0/routing/2/station", "true",
       "/products/0/routing/2/station: is a boolean, not a station's name or number"},
      {"/products/0/routing/2/station", "", "/products/0/routing/2/station: is missing"},
      {"/products/0/routing/1/minutes", "1e39", "/products/0/routing/1/minutes: 1e39 is beyond single precision"},
      {"/products/0/routing/1/minutes", "\"6\"", "/products/0/routing/1/minutes: is a string, not a number"},
      {"/products/0/routing/1/frequency", "0", "/products/0/routing/1/frequency: 0 is not a positive frequency"},
      {"/products/0/routing/1/frequency", "-0.5", "/products/0/routing/1/frequency: -0.5 is not a positive frequency"},
  };
  // EXPECT lets the remaining rows run after a mismatch. Several rows share a pointer, so raw is
  // printed too to tell which one failed.
  for (const Change& c : changes)
    EXPECT_EQ(Refusal(Changed(SmallModel, c)), "m.json: " + c.message) << c.pointer << " = " << c.raw;

  // Rows that need the other base document. "operations_per_item" is required here and refused in
  // SmallModel, so both sides of that rule are covered.
  const Change withoutTypes[] = {
      {"/transport/operations_per_item", "", "/transport/operations_per_item: is missing"},
      {"/transport/operations_per_item", "0", "/transport/operations_per_item: 0 is not a positive mean number of "
                                              "operations per item (needed without product types)"},
      {"/stations/0/visit_frequency", "", "/stations/0/visit_frequency: is missing"},
      {"/stations/0/minutes_per_operation", "\"x\"", "/stations/0/minutes_per_operation: is a string, not a number"},
  };
  for (const Change& c : withoutTypes)
    EXPECT_EQ(Refusal(Changed(ModelWithoutTypes, c)), "m.json: " + c.message) << c.pointer;
}

TEST(ModelJsonRead, CapacitiesOfTheModel) {
  ordered_json doc = ordered_json::parse(SmallModel);
  // SmallModel has 3 stations and the loop adds 47, from S3 to S49, which makes 50, one too many.
  // The names stay distinct within five columns, so the count is the one thing left to refuse.
  for (int i = 3; i < 50; ++i) doc["stations"].push_back({{"name", "S" + std::to_string(i)}, {"servers", 1}});
  EXPECT_EQ(Refusal(doc.dump()), "m.json: /stations: holds 50 stations; the model holds at most 49");
  // Index 49 is the fiftieth station. Without it the document holds exactly 49, which must be
  // accepted.
  doc["stations"].erase(49);
  EXPECT_EQ(Refusal(doc.dump()), "(accepted)");

  ordered_json types = ordered_json::parse(SmallModel);
  // One type is there already and 80 more make 81, one over the limit.
  for (int k = 1; k < 81; ++k) {
    ordered_json p = types["products"][0];
    // A copy would keep the name SHAFT. T1 to T80 differ within the report's five columns, so no
    // name clash can take the place of the refusal for the count.
    p["name"] = "T" + std::to_string(k);
    types["products"].push_back(p);
  }
  EXPECT_EQ(Refusal(types.dump()), "m.json: /products: holds 81 product types; the model holds at most 80");
}

// Faults in the text itself carry a line and column, because there may be no value yet to point
// at. Once the parser has a place in the document, as for a repeated member or one nested too
// deep, the refusal gives a pointer instead.
TEST(ModelJsonRead, SyntaxErrorsGiveTheirLineAndColumn) {
  struct Case {
    const char* text;
    const char* start;  // the refusal begins so; the rest is the parser's reason
  };
  const Case cases[] = {
      {"", "m.json: line 1, column 1: "},
      {"{\n  \"title\": \"x\",\n}", "m.json: line 3, column 1: syntax error while parsing object key"},
      {"{\n  \"title\": \"x\"\n  \"pallets\": 3\n}", "m.json: line 3, column 11: syntax error while parsing object"},
      {"{\"title\": tru}", "m.json: line 1, column 14: syntax error while parsing value"},
      {"{\"title\": \"a\"} x", "m.json: line 1, column 16: syntax error while parsing value"},
      {"{\"title\": \"\xff\"}", "m.json: line 1, column 12: syntax error while parsing value - invalid string"},
      {"{\"title\": \"a\", \"title\": \"b\"}", "m.json: /title: is given twice"},
      {"[1]", "m.json: the document is an array, not an object"},
      {"{\"stations\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
       "m.json: /stations/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: the document is nested "
       "deeper than 32 levels"},
  };
  // Values beyond any model are refused while the document is parsed, before they fill memory.
  std::string many = "{\"stations\": [";
  // The object and the array count as values too. Element 0 is therefore the third value, and
  // element 2097150 is value 2097153, the first one over the limit, which is the index the message
  // below names. The text goes on for two more elements, so the refusal comes before its end.
  for (size_t i = 0; i < torv::MaxDocumentValues; ++i) many += "0,";
  many += "0]}";
  EXPECT_EQ(Refusal(many), "m.json: /stations/2097150: the document holds more than 2097152 values, far beyond any "
                           "model");
  for (const Case& c : cases) {
    const std::string refusal = Refusal(c.text);
    // rfind with position 0 tests for a prefix without searching the rest of the text.
    EXPECT_EQ(refusal.rfind(c.start, 0), 0u) << c.text << "\n  gives: " << refusal;
    // A refusal must stay on one line, even where the faulty text has line breaks of its own.
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
  }
}

TEST(ModelJsonNames, TheReportShowsTheFirstFiveBytesOfWholeCharacters) {
  // A hex escape in a C++ literal takes in every hex digit that follows it. The S after \x84 is
  // not one, but a letter from A to F there would need the literal split in two.
  const std::pair<const char*, const char*> cases[] = {
      {"GRINDER", "GRIND"}, {"M1", "M1   "}, {"", "     "}, {"  M1", "  M1 "},
      {"FR\xc3\x84SEN", "FR\xc3\x84S"},          // Ä is two bytes: F R Ä S fill the 5 columns
      {"\xc3\x84\xc3\x84\xc3\x84", "\xc3\x84\xc3\x84 "},  // the third Ä would be cut: a blank instead
      {"\xe2\x82\xac\xe2\x82\xac", "\xe2\x82\xac  "},    // so would the second euro sign
  };
  // For each name here the result is exactly five bytes. The euro sign takes three, so a second
  // one would need bytes 4 to 6; it is dropped whole and two blanks fill the space.
  for (const auto& [whole, shown] : cases) EXPECT_EQ(torv::ReportName(whole), shown) << whole;
}

TEST(ModelJsonNames, WhatCannotBeWrittenIsRefusedBeforeWriting) {
  ModelInput in = ReadModelJson(SmallModel, "m.json");
  // The second type is a full copy, so its name is the one thing in which the two types can differ
  // or clash.
  in.Products.push_back(in.Products[0]);
  in.Products[1].Name = "SHAFT2";  // "SHAFT" in the report, like type 1
  // Needed beside the try block below, which compares the message but would pass in silence if
  // nothing were thrown.
  EXPECT_THROW(torv::ModelJsonText(in, "out.json"), torv::RunError);
  try {
    torv::ModelJsonText(in, "out.json");
  } catch (const torv::RunError& e) {
    EXPECT_STREQ(e.what(), "out.json: /products/1/name: \"SHAFT2\" and \"SHAFT\" at /products/0/name would both print "
                           "as \"SHAFT\" in the report's 5 columns; the model document is not written");
  }
  // Takes the name clash away again, so that the next refusal can come from the station's name
  // alone.
  in.Products.pop_back();
  in.Stations[0].Name = "L\xff";  // a deck's columns hold bytes, a document UTF-8 text
  try {
    torv::ModelJsonText(in, "out.json");
    // Reached when the call returns normally; it does for this case what EXPECT_THROW does for the
    // one above.
    ADD_FAILURE() << "a name that is not UTF-8 was written";
  } catch (const torv::RunError& e) {
    // Bytes are counted from 1: L is byte 1 and 0xff, which occurs nowhere in UTF-8, is byte 2.
    EXPECT_STREQ(e.what(), "out.json: /stations/0/name: byte 2 is not UTF-8 text; the model document is not written");
  }
}

// A deck may give two stations one name; its model then names them by number, and reads back.
TEST(ModelJsonWrite, StationsOfOneNameAreNamedByNumber) {
  ModelInput in = ReadModelJson(SmallModel, "m.json");
  // Stations 1 and 3 now share a name, and the routing visits both.
  in.Stations[2].Name = "LATHE";
  const std::string text = torv::ModelJsonText(in, "out.json");
  const ordered_json routing = ordered_json::parse(text)["products"][0]["routing"];
  // Written as a number because the reader refuses a name that two stations share. "MILL" below is
  // still the name of one station, so it comes out as a name although SmallModel gave that step as
  // the number 2.
  EXPECT_EQ(routing[0]["station"], 1);
  EXPECT_EQ(routing[1]["station"], "MILL");
  EXPECT_EQ(routing[2]["station"], 3);
  const ModelInput back = ReadModelJson(text, "out.json");
  EXPECT_EQ(back.Products[0].Routing[0].Station, 1);
  EXPECT_EQ(back.Products[0].Routing[2].Station, 3);
  // Writing what was read back gives the same text, so the mix of names and numbers is stable over
  // repeated rounds.
  EXPECT_EQ(torv::ModelJsonText(back, "out.json"), text);
}

TEST(ModelJsonWrite, ShortestDigitsThatReadBack) {
  // Compared as text, since 0.0 and -0.0 are equal as numbers. Negative zero keeps its decimal
  // point because an integer zero has no sign, while 120.0 needs none. 5e-324 is enough for the
  // smallest subnormal double: no other double lies nearer to it.
  const std::pair<double, const char*> doubles[] = {
      {0.1, "0.1"}, {2.5, "2.5"}, {120.0, "120"}, {1.0 / 3.0, "0.3333333333333333"}, {1e21, "1e+21"},
      {-0.0, "-0.0"}, {0.0, "0"}, {4.9406564584124654e-324, "5e-324"}, {-1.25e-7, "-1.25e-07"},
  };
  for (const auto& [v, text] : doubles) EXPECT_EQ(torv::ShortestNumber(v), text);
  // The digits must be the shortest for a float. Widened to double first, 0.1f would need
  // 0.10000000149011612 to read back. 16777216 is 2 to the power 24, and the last two rows are the
  // smallest subnormal and the largest finite float.
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.1"}, {0.3f, "0.3"}, {16777216.0f, "16777216"}, {-0.0f, "-0.0"}, {1e-45f, "1e-45"},
      {3.4028235e38f, "3.4028235e+38"},
  };
  for (const auto& [v, text] : floats) EXPECT_EQ(torv::ShortestNumber(v), text);
}

// Every number of a written model reads back to the same bits: random bit patterns of every
// double and float field, subnormals and signed zeros included.
TEST(ModelJsonWrite, EveryNumberReadsBackBitForBit) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing round fails
  // again in the next run.
  std::mt19937_64 random(17);
  // Random bits reach all exponents about equally, which drawing from a numeric range would not.
  // Infinities and NaNs are drawn again, as JSON has no number for them.
  const auto anyDouble = [&] {
    for (;;) {
      const double v = std::bit_cast<double>(random());
      if (std::isfinite(v)) return v;
    }
  };
  const auto anyFloat = [&] {
    for (;;) {
      // The cast keeps the low 32 bits of the 64 drawn, one whole float pattern.
      const float v = std::bit_cast<float>(static_cast<uint32_t>(random()));
      if (std::isfinite(v)) return v;
    }
  };
  const ModelInput base = ReadModelJson(SmallModel, "m.json");
  // Each round fills nine doubles and six floats, so 200 rounds try about 1800 doubles and 1200
  // floats.
  for (int round = 0; round < 200; ++round) {
    ModelInput in = base;
    in.Transport.MinutesPerMove = anyDouble();
    // The comma makes both assignments one statement, so both belong to the loop.
    for (torv::StationInput& s : in.Stations) s.VisitFrequency = anyDouble(), s.MinutesPerOperation = anyDouble();
    in.Products[0].Fraction = anyDouble();
    // The reader refuses a value of 0 or less, so the sign is dropped and a tiny amount added in
    // case the draw is zero. The sum cannot overflow: next to the largest double, 1e-300 is lost
    // in rounding.
    in.Products[0].Value = std::fabs(anyDouble()) + 1e-300;
    for (torv::RoutingStep& s : in.Products[0].Routing) {
      s.Minutes = anyFloat();
      // The same for the frequency, which must also be positive. The minutes above keep their
      // sign, and negative ones must read back too.
      s.Frequency = std::fabs(anyFloat()) + 1e-30f;
    }
    // A draw of exactly negative zero is too rare to count on, so the first round sets one double
    // and one float to it. The comma puts both under the if.
    if (round == 0) in.Stations[0].VisitFrequency = -0.0, in.Products[0].Routing[0].Minutes = -0.0f;
    const std::string text = torv::ModelJsonText(in, "out.json");
    const ModelInput back = ReadModelJson(text, "out.json");
    // Compares bits, because == takes 0.0 and -0.0 as equal and would miss a lost sign. The width
    // of the argument picks the integer type, so one lambda serves doubles and floats.
    const auto same = [](auto a, auto b) {
      using Bits = std::conditional_t<sizeof(a) == 8, uint64_t, uint32_t>;
      return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b);
    };
    EXPECT_TRUE(same(back.Transport.MinutesPerMove, in.Transport.MinutesPerMove)) << text;
    for (size_t i = 0; i < in.Stations.size(); ++i) {
      EXPECT_TRUE(same(back.Stations[i].VisitFrequency, in.Stations[i].VisitFrequency)) << text;
      EXPECT_TRUE(same(back.Stations[i].MinutesPerOperation, in.Stations[i].MinutesPerOperation)) << text;
    }
    EXPECT_TRUE(same(back.Products[0].Fraction, in.Products[0].Fraction)) << text;
    EXPECT_TRUE(same(back.Products[0].Value, in.Products[0].Value)) << text;
    for (size_t o = 0; o < in.Products[0].Routing.size(); ++o) {
      EXPECT_TRUE(same(back.Products[0].Routing[o].Minutes, in.Products[0].Routing[o].Minutes)) << text;
      EXPECT_TRUE(same(back.Products[0].Routing[o].Frequency, in.Products[0].Routing[o].Frequency)) << text;
    }
    // Covers what is not compared field by field, such as the names, the options and the stations
    // of the routing steps.
    EXPECT_EQ(torv::ModelJsonText(back, "out.json"), text);
  }
}

TEST(ModelJsonWrite, AWrittenModelReadsBackToItself) {
  for (const char* doc : {SmallModel, ModelWithoutTypes}) {
    // The first written text is the reference, not doc itself, which leaves out defaults and is
    // laid out differently.
    const std::string once = torv::ModelJsonText(ReadModelJson(doc, "m.json"), "out.json");
    EXPECT_EQ(torv::ModelJsonText(ReadModelJson(once, "out.json"), "out.json"), once);
    // Every default is written out, so the document says all the model holds.
    const ordered_json written = ordered_json::parse(once);
    // value() gives the source's own number or 1 where it has none: 1 for SmallModel, 2 for
    // ModelWithoutTypes.
    EXPECT_EQ(written["transport"]["vehicles"], ordered_json::parse(doc)["transport"].value("vehicles", 1));
    for (const ordered_json& p : written["products"]) {
      EXPECT_TRUE(p.contains("value"));
      // The station names in these documents are distinct, so each step is written by name, even
      // the one given by number.
      for (const ordered_json& s : p["routing"]) EXPECT_TRUE(s["station"].is_string() && s.contains("frequency"));
    }
  }
  // The title's trailing blanks are the deck's padding to 80 columns.
  ModelInput in = ReadModelJson(SmallModel, "m.json");
  // 4 characters and 76 blanks make 80, the longest title allowed, so its length is no reason for
  // a refusal.
  in.Title = "Cell" + std::string(76, ' ');
  EXPECT_EQ(ordered_json::parse(torv::ModelJsonText(in, "out.json"))["title"], "Cell");
}

}  // namespace
}  // namespace torv_test

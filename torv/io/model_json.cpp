#include "io/model_json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/network.h"
#include "io/deck_text.h"
#include "io/run_error.h"

namespace torv {

// ---- Numbers and text ----------------------------------------------------------------------

namespace {

template <typename Real>
std::string Shortest(Real v) {
  if (v == 0 && std::signbit(v)) return "-0.0";  // "-0" would read back as the integer 0
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("null");
}

std::string Quote(std::string_view s) { return "\"" + Quoted(s) + "\""; }

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a well-formed one.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t n = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < Least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Why text cannot stand in a model document, or nothing. Any character a deck's columns could hold
// is taken, control characters included (they are written escaped); a line feed is not, since it
// would end the report's line.
std::optional<std::string> TextFault(std::string_view s, size_t maxBytes) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Length(s, i);
    if (n == 0) return "byte " + std::to_string(i + 1) + " is not UTF-8 text";
    if (s[i] == '\n') return Quote(s) + " holds a line feed (byte " + std::to_string(i + 1) + ")";
    i += n;
  }
  if (s.size() > maxBytes) return Quote(s) + " is longer than " + std::to_string(maxBytes) + " bytes";
  return std::nullopt;
}

std::string JsonString(std::string_view s) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// One step of a JSON pointer (RFC 6901: "~" and "/" escaped).
std::string PointerStep(std::string_view key) {
  std::string out = "/";
  for (const char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}
std::string PointerStep(size_t index) { return "/" + std::to_string(index); }

}  // namespace

std::string ShortestNumber(double v) { return Shortest(v); }
std::string ShortestNumber(float v) { return Shortest(v); }

// ---- The document tree ----------------------------------------------------------------------

namespace {

// The parsed document. Numbers keep their text, so that a single-precision field is read from
// its digits, as a deck's field is, and not through a double.
struct Member;
struct Node {
  enum class Kind { Null, Boolean, Integer, Real, String, Array, Object };
  Kind kind = Kind::Null;
  std::string text;  // a string's value, a number's digits
  std::vector<Node> items;
  std::vector<Member> members;  // in the order of the document
};
struct Member {
  std::string key;
  Node value;
};

// The schema is five levels deep; far deeper nesting is no model and would only cost stack.
constexpr size_t MaxDepth = 32;

class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  Node root;
  std::string failure;  // the message when the parse was stopped

  bool null() override { return Add(Node{}); }
  bool boolean(bool) override { return Add(Node{Node::Kind::Boolean, {}, {}, {}}); }
  bool number_integer(number_integer_t v) override { return Add(Node{Node::Kind::Integer, std::to_string(v), {}, {}}); }
  bool number_unsigned(number_unsigned_t v) override {
    return Add(Node{Node::Kind::Integer, std::to_string(v), {}, {}});
  }
  bool number_float(number_float_t, const string_t& raw) override { return Add(Node{Node::Kind::Real, raw, {}, {}}); }
  bool string(string_t& s) override { return Add(Node{Node::Kind::String, std::move(s), {}, {}}); }
  bool binary(binary_t&) override { return false; }  // not produced by the text parser
  bool start_object(std::size_t) override { return Open(Node::Kind::Object); }
  bool key(string_t& k) override {
    Node& object = *open_.back();
    for (const Member& m : object.members)
      if (m.key == k) {
        failure = Quoted(Path(false) + PointerStep(k)) + ": is given twice";
        return false;
      }
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Node::Kind::Array); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) override {
    // A number too large for a double is refused by the parser itself, at its place.
    constexpr int NumberOverflow = 406;
    if (e.id == NumberOverflow) {
      failure = Quoted(Path(true) + ": " + token) + " is beyond double precision";
      return false;
    }
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ...":
    // the place and the reason, without the library's prefix.
    std::string what = e.what();
    const size_t at = what.find(" at line ");
    what = at != std::string::npos ? what.substr(at + 4) : what.substr(what.find(']') + 1);
    failure = Quoted(what);
    return false;
  }

 private:
  // The pointer of the innermost open value, and with the next value of it when next is set.
  std::string Path(bool next) const {
    std::string p;
    for (size_t d = 0; d < open_.size(); ++d) {
      const Node& n = *open_[d];
      const bool innermost = d + 1 == open_.size();
      if (innermost && !next) break;
      if (n.kind == Node::Kind::Array) p += PointerStep(innermost ? n.items.size() : n.items.size() - 1);
      else p += PointerStep(innermost ? key_ : n.members.back().key);
    }
    return p;
  }

  Node* Place(Node n) {
    if (open_.empty()) {
      root = std::move(n);
      return &root;
    }
    Node& parent = *open_.back();
    if (parent.kind == Node::Kind::Array) {
      parent.items.push_back(std::move(n));
      return &parent.items.back();
    }
    parent.members.push_back(Member{std::move(key_), std::move(n)});
    return &parent.members.back().value;
  }
  bool Add(Node n) {
    if (!Counted()) return false;
    Place(std::move(n));
    return true;
  }
  // Each value costs a tree node of some 90 bytes, whatever its text: a document of tiny values
  // ("0,0,0,...") would take some forty times its size in memory before any check could refuse it.
  bool Counted() {
    if (++values_ <= MaxDocumentValues) return true;
    failure = Quoted(Path(true)) + ": the document holds more than " + std::to_string(MaxDocumentValues) +
              " values, far beyond any model";
    return false;
  }
  bool Open(Node::Kind kind) {
    if (!Counted()) return false;
    if (open_.size() == MaxDepth) {
      failure = Quoted(Path(true)) + ": the document is nested deeper than " + std::to_string(MaxDepth) + " levels";
      return false;
    }
    // Pointers into the open nodes stay valid: only the innermost one grows.
    open_.push_back(Place(Node{kind, {}, {}, {}}));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  std::vector<Node*> open_;
  std::string key_;
  size_t values_ = 0;
};

const char* KindName(Node::Kind k) {
  switch (k) {
    case Node::Kind::Null: return "null";
    case Node::Kind::Boolean: return "a boolean";
    case Node::Kind::Integer:
    case Node::Kind::Real: return "a number";
    case Node::Kind::String: return "a string";
    case Node::Kind::Array: return "an array";
    case Node::Kind::Object: return "an object";
  }
  return "a value";
}

// ---- Reading the model ----------------------------------------------------------------------

// Walks the tree with the pointer of each value, refusing with "label: pointer: why".
class ModelReader {
 public:
  explicit ModelReader(std::string label) : label_(std::move(label)) {}

  [[noreturn]] void Refuse(const std::string& at, const std::string& why) const {
    throw RunError(label_ + (at.empty() ? ": the document " : ": " + Quoted(at) + ": ") + why);
  }

  // An object holding only the members named; what names it in a refusal ("a station").
  void Object(const Node& n, const std::string& at, const char* what, std::initializer_list<const char*> names) const {
    if (n.kind != Node::Kind::Object) Refuse(at, "is " + std::string(KindName(n.kind)) + ", not an object");
    for (const Member& m : n.members) {
      bool known = false;
      for (const char* name : names) known = known || m.key == name;
      if (known) continue;
      std::string list;
      for (const char* name : names) list += std::string(list.empty() ? "" : ", ") + name;
      Refuse(at + PointerStep(m.key), "is not a member of " + std::string(what) + " (its members: " + list + ")");
    }
  }

  static const Node* Find(const Node& object, const char* key) {
    for (const Member& m : object.members)
      if (m.key == key) return &m.value;
    return nullptr;
  }
  const Node& Need(const Node& object, const std::string& at, const char* key) const {
    const Node* n = Find(object, key);
    if (n == nullptr) Refuse(at + PointerStep(key), "is missing");
    return *n;
  }

  const std::vector<Node>& Array(const Node& n, const std::string& at, size_t most, const std::string& what) const {
    if (n.kind != Node::Kind::Array) Refuse(at, "is " + std::string(KindName(n.kind)) + ", not an array");
    if (n.items.size() > most)
      Refuse(at, "holds " + std::to_string(n.items.size()) + " " + what + "; the model holds at most " +
                     std::to_string(most));
    return n.items;
  }

  // A whole number within lo..hi; range says what the field is ("a server count of 1 or more").
  int32_t Integer(const Node& n, const std::string& at, int64_t lo, int64_t hi, const std::string& range) const {
    // Digits alone beyond 64 bits come as a real token.
    const bool digitsOnly = n.text.find_first_of(".eE") == std::string::npos;
    if (n.kind == Node::Kind::Real && !digitsOnly) Refuse(at, n.text + " is not a whole number");
    if (n.kind != Node::Kind::Integer && n.kind != Node::Kind::Real)
      Refuse(at, "is " + std::string(KindName(n.kind)) + ", not a whole number");
    errno = 0;
    const long long v = std::strtoll(n.text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) Refuse(at, n.text + " is not " + range);
    return static_cast<int32_t>(v);
  }

  // A number read from its digits as a deck's field is: strtod for a double field, strtof for
  // a single-precision one; beyond the type's range is refused.
  double Real(const Node& n, const std::string& at) const { return Number<double>(n, at); }
  float Single(const Node& n, const std::string& at) const { return Number<float>(n, at); }

  std::string Text(const Node& n, const std::string& at) const {
    if (n.kind != Node::Kind::String) Refuse(at, "is " + std::string(KindName(n.kind)) + ", not a string");
    return n.text;
  }

 private:
  template <typename T>
  T Number(const Node& n, const std::string& at) const {
    if (n.kind != Node::Kind::Integer && n.kind != Node::Kind::Real)
      Refuse(at, "is " + std::string(KindName(n.kind)) + ", not a number");
    errno = 0;
    T v;
    if constexpr (std::is_same_v<T, float>) v = std::strtof(n.text.c_str(), nullptr);
    else v = std::strtod(n.text.c_str(), nullptr);
    if (!std::isfinite(v))
      Refuse(at, n.text + " is beyond " + (std::is_same_v<T, float> ? "single" : "double") + " precision");
    return v;
  }

  std::string label_;
};

std::string StationList(const ModelInput& in) {
  std::string list;
  constexpr size_t Shown = 8;
  for (size_t i = 0; i < in.Stations.size() && i < Shown; ++i) list += (i ? ", " : "") + Quoted(in.Stations[i].Name);
  if (in.Stations.size() > Shown) list += ", ...";
  return in.Stations.empty() ? "there are none" : "stations: " + list;
}

void ReadOptions(const ModelReader& r, const Node& n, ModelInput& in) {
  const std::string at = "/options";
  r.Object(n, at, "the options", {"routing_echo", "input_summary", "station_detail", "sensitivity"});
  const auto digit = [&](const char* key) {
    return r.Integer(r.Need(n, at, key), at + PointerStep(key), 0, 9, "a digit from 0 to 9");
  };
  in.RoutingEchoFlag = digit("routing_echo");
  in.InputSummaryFlag = digit("input_summary");
  in.StationDetailLevel = digit("station_detail");
  in.SensitivityFlag = digit("sensitivity");
}

void ReadTransport(const ModelReader& r, const Node& n, bool withTypes, ModelInput& in) {
  const std::string at = "/transport";
  r.Object(n, at, "the transport", {"name", "vehicles", "minutes_per_move", "operations_per_item"});
  TransportInput& t = in.Transport;
  t.Name = r.Text(r.Need(n, at, "name"), at + "/name");
  if (const Node* v = ModelReader::Find(n, "vehicles"))
    t.Vehicles = r.Integer(*v, at + "/vehicles", 1, INT32_MAX, "a number of vehicles of 1 or more");
  t.MinutesPerMove = r.Real(r.Need(n, at, "minutes_per_move"), at + "/minutes_per_move");
  const Node* ops = ModelReader::Find(n, "operations_per_item");
  if (withTypes) {
    // The routings give it; a value here would be silently replaced.
    if (ops != nullptr)
      r.Refuse(at + "/operations_per_item", "is given by the routings when there are product types; leave it out");
    return;
  }
  const std::string opsAt = at + "/operations_per_item";
  t.OperationsPerItem = r.Single(r.Need(n, at, "operations_per_item"), opsAt);
  if (!(t.OperationsPerItem > 0.0f))
    r.Refuse(opsAt, ops->text + " is not a positive mean number of operations per item (needed without product types)");
}

void ReadStations(const ModelReader& r, const Node& n, bool withTypes, ModelInput& in) {
  const std::vector<Node>& items = r.Array(n, "/stations", MaxStations - 1, "stations");
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string at = "/stations" + PointerStep(i);
    const Node& s = items[i];
    r.Object(s, at, "a station", {"name", "servers", "visit_frequency", "minutes_per_operation"});
    StationInput st;
    st.Name = r.Text(r.Need(s, at, "name"), at + "/name");
    st.Servers = r.Integer(r.Need(s, at, "servers"), at + "/servers", 1, INT32_MAX, "a server count of 1 or more");
    // With product types the routings give the work and these are the sums' starting values.
    const auto real = [&](const char* key) {
      const Node* v = withTypes ? ModelReader::Find(s, key) : &r.Need(s, at, key);
      return v == nullptr ? 0.0 : r.Real(*v, at + PointerStep(key));
    };
    st.VisitFrequency = real("visit_frequency");
    st.MinutesPerOperation = real("minutes_per_operation");
    in.Stations.push_back(std::move(st));
  }
}

int32_t StationOfStep(const ModelReader& r, const Node& n, const std::string& at, const ModelInput& in) {
  const int32_t m = static_cast<int32_t>(in.Stations.size());
  if (n.kind == Node::Kind::String) {
    int32_t found = 0;
    for (int32_t i = 1; i <= m; ++i) {
      if (in.Stations[static_cast<size_t>(i - 1)].Name != n.text) continue;
      if (found != 0)
        r.Refuse(at, Quote(n.text) + " is the name of stations " + std::to_string(found) + " and " + std::to_string(i) +
                         "; give the station's number");
      found = i;
    }
    if (found != 0) return found;
    if (n.text == in.Transport.Name) r.Refuse(at, Quote(n.text) + " is the transport, not a workstation (" + StationList(in) + ")");
    r.Refuse(at, Quote(n.text) + " is not a station (" + StationList(in) + ")");
  }
  if (n.kind != Node::Kind::Integer && n.kind != Node::Kind::Real)
    r.Refuse(at, "is " + std::string(KindName(n.kind)) + ", not a station's name or number");
  return r.Integer(n, at, 1, m, "a workstation number from 1 to " + std::to_string(m));
}

void ReadProducts(const ModelReader& r, const Node& n, ModelInput& in) {
  const std::vector<Node>& items = r.Array(n, "/products", MaxProductTypes, "product types");
  for (size_t k = 0; k < items.size(); ++k) {
    const std::string at = "/products" + PointerStep(k);
    const Node& p = items[k];
    r.Object(p, at, "a product type", {"name", "fraction", "value", "routing"});
    ProductInput type;
    type.Name = r.Text(r.Need(p, at, "name"), at + "/name");
    type.Fraction = r.Real(r.Need(p, at, "fraction"), at + "/fraction");
    if (const Node* v = ModelReader::Find(p, "value")) {
      type.Value = r.Real(*v, at + "/value");
      if (!(type.Value > 0.0)) r.Refuse(at + "/value", v->text + " is not a positive value of one item");
    }
    const std::string routingAt = at + "/routing";
    const std::vector<Node>& steps = r.Array(r.Need(p, at, "routing"), routingAt, SIZE_MAX, "steps");
    // Without a step the type needs no operation, and its visit frequencies divide by 0.
    if (steps.empty()) r.Refuse(routingAt, "is empty; a routing has 1 step or more");
    for (size_t o = 0; o < steps.size(); ++o) {
      const std::string stepAt = routingAt + PointerStep(o);
      const Node& s = steps[o];
      r.Object(s, stepAt, "a routing step", {"station", "minutes", "frequency"});
      RoutingStep step;
      step.Station = StationOfStep(r, r.Need(s, stepAt, "station"), stepAt + "/station", in);
      step.Minutes = r.Single(r.Need(s, stepAt, "minutes"), stepAt + "/minutes");
      if (const Node* f = ModelReader::Find(s, "frequency")) {
        step.Frequency = r.Single(*f, stepAt + "/frequency");
        if (!(step.Frequency > 0.0f)) r.Refuse(stepAt + "/frequency", f->text + " is not a positive frequency");
      }
      type.Routing.push_back(step);
    }
    in.Products.push_back(std::move(type));
  }
}

}  // namespace

ModelInput ReadModelJson(std::string_view text, const std::string& label) {
  const ModelReader r(label);
  if (text.size() > MaxModelDocumentBytes)
    r.Refuse("", "is larger than " + std::to_string(MaxModelDocumentBytes >> 20) + " MB");
  const auto tree = std::make_unique<TreeBuilder>();
  if (!nlohmann::json::sax_parse(text, tree.get())) {
    if (tree->failure.rfind("line ", 0) == 0) throw RunError(label + ": " + tree->failure);
    throw RunError(label + ": " + (tree->failure.empty() ? "the document cannot be read" : tree->failure));
  }
  const Node& root = tree->root;
  r.Object(root, "", "a model", {"title", "options", "pallets", "transport", "stations", "products"});

  ModelInput in;
  in.Title = r.Text(r.Need(root, "", "title"), "/title");
  ReadOptions(r, r.Need(root, "", "options"), in);
  in.ItemCount = r.Integer(r.Need(root, "", "pallets"), "/pallets", 1, MaxPopulationIndex - 5,
                           "a number of pallets from 1 to " + std::to_string(MaxPopulationIndex - 5));
  // Whether there are product types decides what the transport and the stations must give.
  const Node* products = ModelReader::Find(root, "products");
  if (products != nullptr) r.Array(*products, "/products", MaxProductTypes, "product types");
  const bool withTypes = products != nullptr && !products->items.empty();
  ReadTransport(r, r.Need(root, "", "transport"), withTypes, in);
  ReadStations(r, r.Need(root, "", "stations"), withTypes, in);
  if (products != nullptr) ReadProducts(r, *products, in);
  CheckModelNames(in, label);
  return in;
}

ModelPlaces DocumentPlaces(const std::string& label, const ModelInput& in) {
  const size_t stations = in.Stations.size();
  return ModelPlaces{label, "/products", "(their fraction)", [&in, stations](int32_t i) {
                       const size_t ix = static_cast<size_t>(i - 1);
                       return ix < stations ? "/stations" + PointerStep(ix) + " (" + Quoted(in.Stations[ix].Name) + ")"
                                            : "/transport (" + Quoted(in.Transport.Name) + ")";
                     }};
}

// ---- Names ----------------------------------------------------------------------------------

void CheckModelNames(const ModelInput& in, const std::string& label) {
  const ModelReader r(label);
  if (const auto fault = TextFault(in.Title, TitleColumns)) r.Refuse("/title", *fault);
  // Every name of one table with its pointer; the transport is a station of the report.
  struct Named {
    std::string at;
    const std::string* name;
  };
  std::vector<Named> stations = {{"/transport/name", &in.Transport.Name}};
  for (size_t i = 0; i < in.Stations.size(); ++i)
    stations.push_back({"/stations" + PointerStep(i) + "/name", &in.Stations[i].Name});
  std::vector<Named> types;
  for (size_t k = 0; k < in.Products.size(); ++k)
    types.push_back({"/products" + PointerStep(k) + "/name", &in.Products[k].Name});
  for (const std::vector<Named>* table : {&stations, &types}) {
    for (size_t a = 0; a < table->size(); ++a) {
      const Named& x = (*table)[a];
      if (const auto fault = TextFault(*x.name, MaxNameBytes)) r.Refuse(x.at, *fault);
      for (size_t b = 0; b < a; ++b) {
        const Named& y = (*table)[b];
        // Names the same as a whole are a deck's (its stations are told apart by number); names
        // that differ would be cut to one.
        const std::string shown = ReportName(*x.name);
        if (*x.name != *y.name && shown == ReportName(*y.name))
          r.Refuse(x.at, Quote(*x.name) + " and " + Quote(*y.name) + " at " + y.at +
                             " would both print as " + Quote(shown) + " in the report's 5 columns");
      }
    }
  }
}

// ---- Writing the model ----------------------------------------------------------------------

namespace {

// A step names its station by name, or by number when another workstation has the same name.
std::string StationReference(const ModelInput& in, int32_t station) {
  const std::string& name = in.Stations[static_cast<size_t>(station - 1)].Name;
  const auto same = std::count_if(in.Stations.begin(), in.Stations.end(),
                                  [&name](const StationInput& s) { return s.Name == name; });
  return same == 1 ? JsonString(name) : std::to_string(station);
}

}  // namespace

std::string ModelJsonText(const ModelInput& in, const std::string& label) {
  try {
    CheckModelNames(in, label);
  } catch (const RunError& e) {
    throw RunError(std::string(e.what()) + "; the model document is not written");
  }
  const bool withTypes = !in.Products.empty();
  const auto member = [](const char* key, const std::string& value) { return JsonString(key) + ": " + value; };
  const auto integer = [](int32_t v) { return std::to_string(v); };

  std::string j = "{\n";
  j += "  " + member("title", JsonString(in.Title.substr(0, in.Title.find_last_not_of(' ') + 1))) + ",\n";
  j += "  \"options\": {" + member("routing_echo", integer(in.RoutingEchoFlag)) + ", " +
       member("input_summary", integer(in.InputSummaryFlag)) + ", " +
       member("station_detail", integer(in.StationDetailLevel)) + ", " +
       member("sensitivity", integer(in.SensitivityFlag)) + "},\n";
  j += "  " + member("pallets", integer(in.ItemCount)) + ",\n";
  j += "  \"transport\": {" + member("name", JsonString(in.Transport.Name)) + ", " +
       member("vehicles", integer(in.Transport.Vehicles)) + ", " +
       member("minutes_per_move", ShortestNumber(in.Transport.MinutesPerMove));
  if (!withTypes) j += ", " + member("operations_per_item", ShortestNumber(in.Transport.OperationsPerItem));
  j += "},\n";

  j += "  \"stations\": [";
  for (size_t i = 0; i < in.Stations.size(); ++i) {
    const StationInput& s = in.Stations[i];
    j += std::string(i ? "," : "") + "\n    {" + member("name", JsonString(s.Name)) + ", " +
         member("servers", integer(s.Servers));
    // With product types the routing sums' starting values, written only where a deck set one.
    if (!withTypes || s.VisitFrequency != 0.0 || std::signbit(s.VisitFrequency))
      j += ", " + member("visit_frequency", ShortestNumber(s.VisitFrequency));
    if (!withTypes || s.MinutesPerOperation != 0.0 || std::signbit(s.MinutesPerOperation))
      j += ", " + member("minutes_per_operation", ShortestNumber(s.MinutesPerOperation));
    j += "}";
  }
  j += in.Stations.empty() ? "],\n" : "\n  ],\n";

  j += "  \"products\": [";
  for (size_t k = 0; k < in.Products.size(); ++k) {
    const ProductInput& p = in.Products[k];
    j += std::string(k ? "," : "") + "\n    {\n";
    j += "      " + member("name", JsonString(p.Name)) + ",\n";
    j += "      " + member("fraction", ShortestNumber(p.Fraction)) + ",\n";
    j += "      " + member("value", ShortestNumber(p.Value)) + ",\n";
    j += "      \"routing\": [";
    for (size_t o = 0; o < p.Routing.size(); ++o) {
      const RoutingStep& s = p.Routing[o];
      j += std::string(o ? "," : "") + "\n        {" +
           member("station", StationReference(in, s.Station)) + ", " +
           member("minutes", ShortestNumber(s.Minutes)) + ", " + member("frequency", ShortestNumber(s.Frequency)) +
           "}";
    }
    j += "\n      ]\n    }";
  }
  j += in.Products.empty() ? "]\n" : "\n  ]\n";
  j += "}\n";
  return j;
}

}  // namespace torv

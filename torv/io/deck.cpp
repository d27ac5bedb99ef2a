#include "io/deck.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/model.h"
#include "core/network.h"
#include "io/report.h"
#include "core/sensitivity.h"

namespace torv {

// ---- Numeric fields -------------------------------------------------------------------------

namespace {

std::string WithoutBlanks(std::string_view field) {
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The real number syntax: [sign] (digits [. [digits]] | . digits) [(E|D) [sign] digits].
// Returns the text in the form strtod reads, or nothing.
std::optional<std::string> RealText(std::string_view field) {
  std::string s = WithoutBlanks(field);
  if (s.empty()) return std::string("0");
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    s[i] = 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return s;
}

}  // namespace

std::optional<int32_t> ParseIntegerField(std::string_view field) {
  const std::string s = WithoutBlanks(field);
  if (s.empty()) return 0;
  size_t i = 0;
  const bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') ++i;
  if (i == s.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<double> ParseRealField(std::string_view field) {
  const std::optional<std::string> text = RealText(field);
  if (!text) return std::nullopt;
  errno = 0;
  const double v = std::strtod(text->c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

std::optional<float> ParseSingleField(std::string_view field) {
  const std::optional<std::string> text = RealText(field);
  if (!text) return std::nullopt;
  errno = 0;
  const float v = std::strtof(text->c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

DeviceName ClassifyName(std::string_view name) {
  std::string upper;
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (upper == "CON" || upper == "USER") return DeviceName::Console;
  if (upper == "PRN" || upper == "LPT1") return DeviceName::Printer;
  return DeviceName::None;
}

// ---- Name buffer ----------------------------------------------------------------------------

namespace {

// Longest line taken from the console or the deck. A deck record is read from columns 1 to 80
// and a file name is shorter than the system's path limit; anything longer is not such a line,
// and the bound keeps a device such as /dev/zero from filling memory.
constexpr size_t MaxLineLength = 4096;

// One line of standard input without its line end; nothing at end of input.
std::optional<std::string> ReadConsoleLine(int channel) {
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() == MaxLineLength)
      throw RunError("the reply to the prompt for unit " + std::to_string(channel) + " is longer than " +
                     std::to_string(MaxLineLength) + " characters");
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> NameBuffer::TakeName() {
  while (pos_ < buffer_.size() && buffer_[pos_] == ' ') ++pos_;
  if (pos_ >= buffer_.size() || buffer_[pos_] == ',') return std::nullopt;
  const size_t start = pos_;
  while (pos_ < buffer_.size() && buffer_[pos_] != ' ' && buffer_[pos_] != ',') ++pos_;
  std::string name = buffer_.substr(start, pos_ - start);
  // The separator after a name: blanks, then at most one comma.
  while (pos_ < buffer_.size() && buffer_[pos_] == ' ') ++pos_;
  if (pos_ < buffer_.size() && buffer_[pos_] == ',') ++pos_;
  return name;
}

std::string NameBuffer::Next(int channel) {
  for (;;) {
    if (!filled_) {
      if (!commandLineUsed_) {
        commandLineUsed_ = true;
        buffer_ = commandTail_.size() <= MaxCommandTail ? commandTail_ : std::string();
      } else {
        std::printf("UNIT %d? ", channel);
        std::fflush(stdout);
        std::optional<std::string> reply = ReadConsoleLine(channel);
        if (!reply)
          throw RunError("standard input ended while the file name for unit " + std::to_string(channel) +
                         " was asked for");
        buffer_ = *reply;
      }
      pos_ = 0;
      filled_ = true;
    }
    if (std::optional<std::string> name = TakeName()) return *name;
    std::puts("File name missing or blank - Please enter name");
    std::fflush(stdout);
    filled_ = false;
    buffer_.clear();
  }
}

// ---- The input deck -------------------------------------------------------------------------

namespace {

// Field text as a diagnostic shows it: a control character (a carriage return, a NUL) would garble
// or cut the one line of the message, so each is written as \xHH.
std::string Quoted(std::string_view field) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : field) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Reads the deck record by record and names the record, line and columns of anything refused.
class DeckReader {
 public:
  DeckReader(std::FILE* in, std::string label) : in_(in), label_(std::move(label)) {}
  DeckReader(const DeckReader&) = delete;
  DeckReader& operator=(const DeckReader&) = delete;
  ~DeckReader() {
    if (in_ != nullptr && in_ != stdin) std::fclose(in_);
  }

  std::FILE* File() const { return in_; }

  // The next record, as the kind of record expected ("routing record 3 of product type 2").
  void Read(const std::string& kind) {
    kind_ = kind;
    line_.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(in_)) != EOF) {
      any = true;
      if (c == '\n') break;
      if (line_.size() == MaxLineLength)
        throw RunError(label_ + ":" + std::to_string(lineNumber_ + 1) + ": " + kind + ": the line is longer than " +
                       std::to_string(MaxLineLength) + " characters (a record is read from columns 1 to 80)");
      line_ += static_cast<char>(c);
    }
    if (std::ferror(in_)) throw RunError(label_ + ": cannot read the input deck: " + std::strerror(errno));
    if (!any)
      throw RunError(label_ + ":" + std::to_string(lineNumber_ + 1) + ": the input deck ends before the " + kind);
    ++lineNumber_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  }

  // Columns first..last (1-based) of the current record; missing columns read as blanks.
  std::string Columns(int first, int last) const {
    std::string s;
    const size_t from = static_cast<size_t>(first - 1);
    if (from < line_.size()) s = line_.substr(from, static_cast<size_t>(last - first + 1));
    s.resize(static_cast<size_t>(last - first + 1), ' ');
    return s;
  }

  [[noreturn]] void Refuse(int first, int last, const std::string& why) const {
    throw RunError(label_ + ":" + std::to_string(lineNumber_) + ": " + kind_ + ", columns " + std::to_string(first) +
                   "-" + std::to_string(last) + ": \"" + Quoted(Columns(first, last)) + "\" " + why);
  }

  int32_t Integer(int first, int last) const {
    const std::optional<int32_t> v = ParseIntegerField(Columns(first, last));
    if (!v) Refuse(first, last, "is not a whole number");
    return *v;
  }
  double Real(int first, int last) const {
    const std::optional<double> v = ParseRealField(Columns(first, last));
    if (!v) Refuse(first, last, "is not a number");
    return *v;
  }
  float Single(int first, int last) const {
    const std::optional<float> v = ParseSingleField(Columns(first, last));
    if (!v) Refuse(first, last, "is not a number");
    return *v;
  }

  const std::string& Label() const { return label_; }

 private:
  std::FILE* in_;
  std::string label_;
  std::string kind_;
  std::string line_;
  int32_t lineNumber_ = 0;
};

std::unique_ptr<DeckReader> OpenDeck(const std::string& name) {
  switch (ClassifyName(name)) {
    case DeviceName::Console:
      return std::make_unique<DeckReader>(stdin, "standard input");
    case DeviceName::Printer:
      throw RunError("'" + name + "' is the printer and cannot be read as the input deck");
    case DeviceName::None:
      break;
  }
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) throw RunError("cannot open input deck '" + name + "': " + std::strerror(errno));
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    throw RunError("cannot open input deck '" + name + "': " + std::strerror(EISDIR));
  }
  return std::make_unique<DeckReader>(f, name);
}

void OpenReport(const std::string& name, const DeckReader& deck, ReportWriter& report) {
  switch (ClassifyName(name)) {
    case DeviceName::Console:
      report.OpenConsole();
      return;
    case DeviceName::Printer:
      report.OpenPrinter();
      return;
    case DeviceName::None:
      break;
  }
  // Opening the report truncates it: never when it is the deck itself, under whatever name.
  struct stat deckStat {};
  struct stat reportStat {};
  if (fstat(fileno(deck.File()), &deckStat) == 0 && stat(name.c_str(), &reportStat) == 0 &&
      S_ISREG(deckStat.st_mode) && deckStat.st_dev == reportStat.st_dev && deckStat.st_ino == reportStat.st_ino)
    throw RunError("report file '" + name + "' is the input deck; name another file for the report");
  report.OpenFile(name);
}

std::string OfType(int32_t k) { return " of product type " + std::to_string(k); }

// Size, transport and station records into the model, with the checks of the model's limits.
void ReadStations(DeckReader& deck, Model& m) {
  deck.Read("option record");
  m.RoutingEchoFlag = deck.Integer(1, 1);
  m.InputSummaryFlag = deck.Integer(2, 2);
  m.StationDetailLevel = deck.Integer(3, 3);
  m.SensitivityFlag = deck.Integer(4, 4);

  deck.Read("size record");
  m.StationCount = deck.Integer(1, 5);
  m.ItemCount = deck.Integer(6, 10);
  m.ProductTypeCount = deck.Integer(11, 15);
  if (m.StationCount < 0 || m.StationCount + 1 > MaxStations)
    deck.Refuse(1, 5, "is not a number of workstations from 0 to " + std::to_string(MaxStations - 1));
  if (m.ItemCount < 1 || m.ItemCount + 5 > MaxPopulationIndex)
    deck.Refuse(6, 10, "is not a number of items from 1 to " + std::to_string(MaxPopulationIndex - 5));
  if (m.ProductTypeCount < 0 || m.ProductTypeCount > MaxProductTypes)
    deck.Refuse(11, 15, "is not a number of product types from 0 to " + std::to_string(MaxProductTypes));

  Station& transport = m.StationAt(m.TransportStation());
  deck.Read("transport record");
  transport.StationName = deck.Columns(1, 5);
  transport.ServerCount = deck.Integer(6, 10);
  if (transport.ServerCount <= 0) transport.ServerCount = 1;
  transport.ProcessingTime = deck.Real(11, 20);
  m.OperationsPerItem = deck.Single(21, 30);
  if (m.ProductTypeCount == 0 && !(m.OperationsPerItem > 0.0f))
    deck.Refuse(21, 30, "is not a positive mean number of operations per item (needed without product types)");

  for (int32_t i = 1; i <= m.StationCount; ++i) {
    Station& st = m.StationAt(i);
    deck.Read("station record " + std::to_string(i));
    st.StationName = deck.Columns(1, 5);
    st.ServerCount = deck.Integer(6, 10);
    if (st.ServerCount < 1) deck.Refuse(6, 10, "is not a server count of 1 or more");
    st.VisitFrequency = deck.Real(11, 20);
    st.ProcessingTime = deck.Real(21, 30);
    st.StationVisits = 0.0;
    st.StationTotalTime = 0.0;
  }
}

// The product phase: each product record and its routing, accumulated, echoed and summarised.
void ReadProducts(DeckReader& deck, Model& m, ReportWriter& report) {
  m.OperationsPerItem = 0.0f;
  WorkloadSummary summary;
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    ProductType& p = m.ProductAt(k);
    deck.Read("product record" + OfType(k));
    p.ProductTypeName = deck.Columns(1, 5);
    p.RoutingLength = deck.Integer(6, 10);
    p.ProductionFraction = deck.Real(11, 20);
    p.ItemValue = deck.Real(21, 30);
    if (p.ItemValue <= 0.0) p.ItemValue = 1.0;
    // Without routing records the type needs no operation, and its visit frequencies divide by 0.
    if (p.RoutingLength < 1) deck.Refuse(6, 10, "is not a routing length of 1 or more");

    if (m.RoutingEchoFlag != 1) WriteRoutingHeading(report, p.ProductTypeName);
    p.ProductOperations = 0.0;
    for (int32_t o = 1; o <= p.RoutingLength; ++o) {
      deck.Read("routing record " + std::to_string(o) + OfType(k));
      const int32_t s = deck.Integer(1, 5);
      if (s < 1 || s > m.StationCount)
        deck.Refuse(1, 5, "is not a workstation number from 1 to " + std::to_string(m.StationCount));
      const float t = deck.Single(6, 15);
      float f = deck.Single(16, 25);
      if (f <= 0.0f) f = 1.0f;
      if (m.RoutingEchoFlag == 0) WriteRoutingLine(report, o, s, t, f);
      AddRoutingOperation(m, k, s, t, f);
    }
    SummariseProductType(m, k, summary);
    if (m.RoutingEchoFlag != 1) WriteWorkloadSummary(report, m, k, summary, m.RoutingEchoFlag == 0);
  }
  if (!(m.OperationsPerItem > 0.0f))
    throw RunError(deck.Label() +
                   ": product records: the mean number of operations per item, weighted by the desired fractions "
                   "of production (columns 11-20), is not positive");
  if (!std::isfinite(m.OperationsPerItem))
    throw RunError(deck.Label() +
                   ": product records: the mean number of operations per item, weighted by the desired fractions "
                   "of production (columns 11-20), is beyond single precision");
}

// The records after the title: stations, product phase, the completed workload model.
void ReadDeckBody(DeckReader& deck, Model& m, ReportWriter& report) {
  ReadStations(deck, m);
  if (m.ProductTypeCount > 0) ReadProducts(deck, m, report);
  CompleteWorkloadModel(m);
  // Frequencies and times near the double limit can multiply past it (or give inf / inf).
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    if (!std::isfinite(st.VisitFrequency) || !std::isfinite(st.ProcessingTime) || !std::isfinite(st.Workload))
      throw RunError(deck.Label() + ": station " + std::to_string(i) + " (" + Quoted(st.StationName) +
                     "): its visit frequency, processing time or workload is beyond double precision");
    // A workload at the bottom of the double range has a rate of work beyond its top.
    if (st.Workload > 0.0 && st.Workload < DBL_MIN) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.3g", st.Workload);
      throw RunError(deck.Label() + ": station " + std::to_string(i) + " (" + Quoted(st.StationName) +
                     "): its workload, " + figure + " minutes, is below the range of double precision");
    }
  }
  if (CountStationsWithWork(m) == 0)
    throw RunError(deck.Label() + ": no station has work (every workload is 0 or negative): nothing to analyse");
}

// Every section after the product phase, from the input data summary to the sensitivity pages.
void AnalyseModel(const DeckReader& deck, Model& m, ReportWriter& report) {
  if (m.InputSummaryFlag != 1) WriteInputSummary(report, m);

  SolveModelNetwork(m);
  if (m.Network.Status != SolveStatus::Ok)
    throw RunError(deck.Label() +
                   ": the station workloads span too wide a range for the network to be solved "
                   "(normalisation constants beyond double precision)");
  ComputeSystemMeasures(m);
  WriteSystemMeasures(report, m);

  if (m.StationDetailLevel >= 2) {
    FunctionsOfN f;
    ComputeFunctionsOfN(m, f);
    WriteFunctionsOfN(report, m, f);
  }
  if (m.StationDetailLevel == 1) WriteStationTable(report, m);

  if (m.StationDetailLevel >= 2 || m.SensitivityFlag != 0) {
    const auto reduced = std::make_unique<ReducedNormConsts>();
    const auto measures = std::make_unique<StationMeasures>();
    ComputeReducedNormConsts(m.Network, m.ItemCount, *reduced);
    for (int32_t i = 1; i <= m.TransportStation(); ++i) {
      const int32_t node = m.NodeOfStation[static_cast<size_t>(i)];
      if (node < 0) continue;
      ComputeStationMeasures(m.Network, *reduced, node, m.ItemCount, *measures);
      m.LengthIncrement[static_cast<size_t>(i)] = measures->LengthIncrement;
      if (m.StationDetailLevel >= 2) WriteStationPage(report, m, i, *measures);
    }
  }
  if (m.SensitivityFlag != 0) {
    const auto tables = std::make_unique<SensitivityTables>();
    ComputeSensitivity(m, *tables);
    WriteSensitivity(report, m, *tables);
  }
}

}  // namespace

void RunAnalysis(const std::string& commandTail, const RunFinished& finished) {
  // With standard output closed, the first file opened would take its descriptor and receive the
  // console's prompts and messages; and the run could not say that it ended.
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1)
    throw RunError("standard output is closed: the console messages of the run cannot be written");
  NameBuffer names(commandTail);
  const std::unique_ptr<Model> model = std::make_unique<Model>();
  Model& m = *model;

  RunFiles files;
  files.Deck = names.Next(5);
  const std::unique_ptr<DeckReader> deck = OpenDeck(files.Deck);
  deck->Read("title record");
  m.DeckTitle = deck->Columns(1, 80);

  ReportWriter report;
  files.Report = names.Next(6);
  OpenReport(files.Report, *deck, report);
  WriteBanner(report, m.DeckTitle);

  ReadDeckBody(*deck, m, report);
  AnalyseModel(*deck, m, report);
  report.Close();
  if (finished) finished(m, files);
}

void AnalyseDeckText(std::string_view text, const std::string& label, DeckStage stage, Model& m,
                     ReportWriter& report) {
  // A read-only stream over the caller's bytes, so that the records go through the same reader.
  static char noText = '\0';
  char* bytes = text.empty() ? &noText : const_cast<char*>(text.data());
  std::FILE* in = fmemopen(bytes, text.size(), "r");
  if (in == nullptr) throw RunError(label + ": cannot read the input deck: " + std::strerror(errno));
  DeckReader deck(in, label);
  deck.Read("title record");
  m.DeckTitle = deck.Columns(1, 80);
  WriteBanner(report, m.DeckTitle);
  ReadDeckBody(deck, m, report);
  if (stage == DeckStage::WholeRun) AnalyseModel(deck, m, report);
}

}  // namespace torv

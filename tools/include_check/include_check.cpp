// include_check PROGRAM_DIR RULES_FILE: reads the #include lines of every C++ file under a
// program's folder and holds them against the program's layer rules, so that a wrong include
// fails under CTest instead of surviving until someone untangles it. It also fails on include
// loops between modules (a .h and its .cpp are one module) and on files that belong to no layer.
//
// The rules file, one rule a line (blank lines and lines starting with # ignored):
//   layer DIR: DIR DIR ...    files under PROGRAM_DIR/DIR (the deepest matching layer wins) may
//                             include project headers of their own layer and of those listed;
//                             "." is the program's top folder only, "*" after the colon any layer
//   forbid DIR: <hdr> <hdr>   system headers that files of layer DIR may not include
//                             (<sys/*> forbids every header whose name starts with sys/)
// Quoted includes are looked up under PROGRAM_DIR first, then beside the including file.
// Output: one line per violation, exit 1; exit 0 when clean; exit 2 when the rules file or the
// command line cannot be used.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
  std::string Dir;
  std::vector<std::string> Uses;
  bool UsesAny = false;
  std::vector<std::string> Forbidden;  // header names without brackets; a final * is a prefix
};

struct Rules {
  std::vector<Layer> Layers;
};

// A rules file that cannot be used ends the check with this message (exit 2).
struct RulesError {
  std::string Message;
};

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string NormalDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.rfind("./", 0) == 0 && dir.size() > 2) dir = dir.substr(2);
  return dir;
}

Layer* FindLayer(Rules& rules, const std::string& dir) {
  for (Layer& l : rules.Layers)
    if (l.Dir == dir) return &l;
  return nullptr;
}

Rules ReadRules(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw RulesError{path + ": cannot read the rules file"};
  Rules rules;
  // Forbid lines and use lists may name layers declared further down: check them at the end.
  struct Pending {
    int Line;
    std::string Dir;
    std::string What;
  };
  std::vector<Pending> named;
  std::vector<std::pair<int, std::vector<std::string>>> forbids;
  std::vector<Pending> forbidOwners;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    const std::string where = path + ":" + std::to_string(line) + ": ";
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos || text[first] == '#') continue;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) throw RulesError{where + "expected 'layer DIR: ...' or 'forbid DIR: ...'"};
    const std::vector<std::string> head = Words(std::string_view(text).substr(0, colon));
    const std::vector<std::string> tail = Words(std::string_view(text).substr(colon + 1));
    if (head.size() != 2 || (head[0] != "layer" && head[0] != "forbid"))
      throw RulesError{where + "expected 'layer DIR: ...' or 'forbid DIR: ...'"};
    const std::string dir = NormalDir(head[1]);
    if (head[0] == "layer") {
      if (FindLayer(rules, dir)) throw RulesError{where + "layer " + dir + " is declared twice"};
      Layer l;
      l.Dir = dir;
      for (const std::string& w : tail) {
        if (w == "*") {
          l.UsesAny = true;
        } else {
          l.Uses.push_back(NormalDir(w));
          named.push_back({line, NormalDir(w), "uses"});
        }
      }
      rules.Layers.push_back(l);
    } else {
      std::vector<std::string> headers;
      for (const std::string& w : tail) {
        if (w.size() < 3 || w.front() != '<' || w.back() != '>')
          throw RulesError{where + "forbidden header " + w + " is not written as <name>"};
        headers.push_back(w.substr(1, w.size() - 2));
      }
      forbidOwners.push_back({line, dir, "forbid"});
      forbids.emplace_back(line, headers);
    }
  }
  for (const Pending& p : named)
    if (!FindLayer(rules, p.Dir))
      throw RulesError{path + ":" + std::to_string(p.Line) + ": layer " + p.Dir + " is used but never declared"};
  for (size_t i = 0; i < forbids.size(); ++i) {
    Layer* l = FindLayer(rules, forbidOwners[i].Dir);
    if (!l)
      throw RulesError{path + ":" + std::to_string(forbidOwners[i].Line) + ": forbid names layer " +
                       forbidOwners[i].Dir + ", which is never declared"};
    l->Forbidden.insert(l->Forbidden.end(), forbids[i].second.begin(), forbids[i].second.end());
  }
  return rules;
}

// The layer of a file given by its path relative to the program folder: the deepest layer whose
// folder holds it. "." holds only the files directly in the program folder.
const Layer* LayerOf(const Rules& rules, const std::string& rel) {
  const Layer* best = nullptr;
  size_t bestDepth = 0;
  for (const Layer& l : rules.Layers) {
    size_t depth = 0;
    if (l.Dir == ".") {
      if (rel.find('/') != std::string::npos) continue;
    } else {
      if (rel.rfind(l.Dir + "/", 0) != 0) continue;
      depth = static_cast<size_t>(std::count(l.Dir.begin(), l.Dir.end(), '/')) + 1;
    }
    if (!best || depth > bestDepth) {
      best = &l;
      bestDepth = depth;
    }
  }
  return best;
}

struct Include {
  int Line = 0;
  std::string Name;
  bool System = false;  // <...> rather than "..."
};

// A quote between two digits of a number (1'000) rather than the start of a character literal.
// u8'a' is a literal: the character after the quote is closed by the next quote.
bool IsDigitSeparator(const std::string& text, size_t i) {
  auto alnum = [&](size_t k) { return k < text.size() && std::isalnum(static_cast<unsigned char>(text[k])); };
  return i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])) && alnum(i + 1) &&
         !(i + 2 < text.size() && text[i + 2] == '\'');
}

// The #include lines of a C++ source, skipping those inside comments and string literals (raw
// strings included), so that a test's fixture text or a commented-out include is not taken for one.
std::vector<Include> ReadIncludes(const std::string& text) {
  std::vector<Include> out;
  enum class State { Code, LineComment, BlockComment, String, Char, RawString };
  State state = State::Code;
  std::string rawEnd;  // )delim" that closes the current raw string
  int line = 1;
  bool lineStart = true;  // only blanks seen so far on this line, in code
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\n') {
      ++line;
      if (state == State::LineComment) state = State::Code;
      lineStart = state == State::Code;
      continue;
    }
    switch (state) {
      case State::Code:
        if (lineStart && c == '#') {
          size_t j = i + 1;
          while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
          if (text.compare(j, 7, "include") == 0) {
            j += 7;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
            if (j < text.size() && (text[j] == '"' || text[j] == '<')) {
              const char close = text[j] == '"' ? '"' : '>';
              const size_t end = text.find_first_of(std::string(1, close) + "\n", j + 1);
              if (end != std::string::npos && text[end] == close)
                out.push_back({line, text.substr(j + 1, end - j - 1), close == '>'});
            }
          }
          // The rest of a directive line holds no string that could hide a newline.
          const size_t eol = text.find('\n', i);
          i = (eol == std::string::npos ? text.size() : eol) - 1;
          lineStart = false;
          continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        lineStart = false;
        if (c == '/' && next == '/') {
          state = State::LineComment;
          ++i;
        } else if (c == '/' && next == '*') {
          state = State::BlockComment;
          ++i;
        } else if (c == 'R' && next == '"') {
          const size_t open = text.find('(', i + 2);
          if (open == std::string::npos) return out;
          rawEnd = ")" + text.substr(i + 2, open - i - 2) + "\"";
          state = State::RawString;
          i = open;
        } else if (c == '"') {
          state = State::String;
        } else if (c == '\'' && !IsDigitSeparator(text, i)) {
          state = State::Char;
        }
        break;
      case State::LineComment:
        break;
      case State::BlockComment:
        if (c == '*' && next == '/') {
          state = State::Code;
          ++i;
        }
        break;
      case State::String:
      case State::Char:
        if (c == '\\') {
          if (next != '\n') ++i;
        } else if ((state == State::String && c == '"') || (state == State::Char && c == '\'')) {
          state = State::Code;
        }
        break;
      case State::RawString:
        if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
          for (size_t k = 0; k < rawEnd.size(); ++k)
            if (text[i + k] == '\n') ++line;
          i += rawEnd.size() - 1;
          state = State::Code;
        }
        break;
    }
  }
  return out;
}

bool IsCppFile(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".cxx";
}

std::string ModuleOf(const std::string& rel) { return fs::path(rel).replace_extension().generic_string(); }

// The layers named after the colon of a layer's rule; a layer that names none uses only itself.
std::string Joined(const std::string& own, const std::vector<std::string>& uses) {
  if (uses.empty()) return own;
  std::string s;
  for (const std::string& u : uses) s += (s.empty() ? "" : ", ") + u;
  return s;
}

bool Forbids(const Layer& l, const std::string& header) {
  for (const std::string& f : l.Forbidden) {
    if (!f.empty() && f.back() == '*' ? header.rfind(f.substr(0, f.size() - 1), 0) == 0 : header == f) return true;
  }
  return false;
}

struct Edge {
  std::string From;  // including file, relative
  int Line = 0;
  std::string Name;  // as written
  std::string To;    // included file, relative
};

// Resolves a quoted include: under the program folder first, then beside the including file.
// Returns the included file relative to the program folder, or why it cannot be used.
std::optional<std::string> Resolve(const fs::path& root, const std::string& rel, const std::string& name,
                                   std::string& problem) {
  for (const fs::path& base : {root, (root / rel).parent_path()}) {
    const fs::path candidate = (base / name).lexically_normal();
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    const std::string inside = candidate.lexically_relative(root).generic_string();
    if (inside.empty() || inside.rfind("..", 0) == 0) {
      problem = "a file outside the program folder";
      return std::nullopt;
    }
    return inside;
  }
  problem = "no such file in the program folder or beside the including file";
  return std::nullopt;
}

// A shortest loop through module start inside its strongly connected part, as the edges that form it.
std::vector<const Edge*> LoopThrough(const std::string& start, const std::set<std::string>& part,
                                     const std::map<std::string, std::vector<const Edge*>>& out) {
  std::map<std::string, const Edge*> via;
  std::vector<std::string> queue{start};
  for (size_t q = 0; q < queue.size(); ++q) {
    const auto it = out.find(queue[q]);
    if (it == out.end()) continue;
    for (const Edge* e : it->second) {
      const std::string to = ModuleOf(e->To);
      if (!part.count(to)) continue;
      if (to == start) {
        std::vector<const Edge*> loop{e};
        for (std::string m = queue[q]; m != start; m = ModuleOf(via.at(m)->From)) loop.push_back(via.at(m));
        std::reverse(loop.begin(), loop.end());
        return loop;
      }
      if (!via.count(to)) {
        via[to] = e;
        queue.push_back(to);
      }
    }
  }
  return {};
}

// Strongly connected parts of the module graph with more than one module (Tarjan).
std::vector<std::set<std::string>> LoopParts(const std::set<std::string>& modules,
                                             const std::map<std::string, std::vector<const Edge*>>& out) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> parts;
  int counter = 0;
  // Recursion depth is bounded by the number of modules of one program: a few hundred.
  auto visit = [&](auto&& self, const std::string& v) -> void {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    onStack.insert(v);
    if (const auto it = out.find(v); it != out.end()) {
      for (const Edge* e : it->second) {
        const std::string w = ModuleOf(e->To);
        if (!index.count(w)) {
          self(self, w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    if (low[v] == index[v]) {
      std::set<std::string> part;
      std::string w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack.erase(w);
        part.insert(w);
      } while (w != v);
      if (part.size() > 1) parts.push_back(part);
    }
  };
  for (const std::string& m : modules)
    if (!index.count(m)) visit(visit, m);
  return parts;
}

int Check(const std::string& programDir, const std::string& rulesPath) {
  const Rules rules = ReadRules(rulesPath);
  std::error_code ec;
  if (!fs::is_directory(programDir, ec)) throw RulesError{programDir + ": not a folder"};
  const fs::path root = fs::canonical(programDir);
  const std::string shown = NormalDir(programDir);

  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename().string().rfind('.', 0) == 0) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && IsCppFile(it->path()))
      files.push_back(it->path().lexically_relative(root).generic_string());
  }
  std::sort(files.begin(), files.end());

  std::vector<std::string> violations;
  std::vector<Edge> edges;
  for (const std::string& rel : files) {
    const std::string where = shown + "/" + rel;
    const Layer* layer = LayerOf(rules, rel);
    if (!layer) {
      violations.push_back(where + ": belongs to no layer of " + rulesPath);
      continue;
    }
    std::ifstream in(root / rel, std::ios::binary);
    if (!in) {
      violations.push_back(where + ": cannot be read");
      continue;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const Include& inc : ReadIncludes(text)) {
      const std::string at = where + ":" + std::to_string(inc.Line) + ": includes ";
      if (inc.System) {
        if (Forbids(*layer, inc.Name))
          violations.push_back(at + "<" + inc.Name + ">: layer " + layer->Dir + " may not use <" + inc.Name + ">");
        continue;
      }
      std::string problem;
      const std::optional<std::string> target = Resolve(root, rel, inc.Name, problem);
      if (!target) {
        violations.push_back(at + "\"" + inc.Name + "\": " + problem);
        continue;
      }
      const Layer* targetLayer = LayerOf(rules, *target);
      const bool allowed = targetLayer == layer || layer->UsesAny ||
                           (targetLayer && std::find(layer->Uses.begin(), layer->Uses.end(), targetLayer->Dir) !=
                                               layer->Uses.end());
      if (!allowed)
        violations.push_back(at + "\"" + inc.Name + "\": layer " + layer->Dir + " may use only " +
                             Joined(layer->Dir, layer->Uses));
      edges.push_back({rel, inc.Line, inc.Name, *target});
    }
  }

  std::set<std::string> modules;
  std::map<std::string, std::vector<const Edge*>> out;
  for (const std::string& rel : files) modules.insert(ModuleOf(rel));
  for (const Edge& e : edges)
    if (ModuleOf(e.From) != ModuleOf(e.To)) out[ModuleOf(e.From)].push_back(&e);
  for (const std::set<std::string>& part : LoopParts(modules, out)) {
    const std::vector<const Edge*> loop = LoopThrough(*part.begin(), part, out);
    std::string line = shown + "/" + loop.front()->From + ":" + std::to_string(loop.front()->Line) + ": include loop:";
    for (size_t k = 0; k < loop.size(); ++k)
      line += std::string(k ? ";" : "") + " " + loop[k]->From + ":" + std::to_string(loop[k]->Line) + " includes \"" +
              loop[k]->Name + "\"";
    violations.push_back(line);
  }

  for (const std::string& v : violations) std::cout << v << '\n';
  std::cout.flush();
  return violations.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: include_check PROGRAM_DIR RULES_FILE\n";
    return 2;
  }
  try {
    return Check(argv[1], argv[2]);
  } catch (const RulesError& e) {
    std::cerr << "include_check: " << e.Message << '\n';
    return 2;
  } catch (const fs::filesystem_error& e) {
    std::cerr << "include_check: " << e.what() << '\n';
    return 2;
  }
}

// The model document: the analyser's model as JSON, read in place of a deck (--model) and written
// from a deck or a model (--write-model). Whole names, routings naming their stations by name or
// number, the deck's defaults, capacities and checks, and every refusal located by its JSON
// pointer. Numbers are written with the shortest digits that read back to the value held, so a
// deck written as a model and read back gives the same report byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/deck_text.h"
#include "io/model_input.h"

namespace torv {

// A model document larger than this is refused before it is parsed: the bound of a deck.
inline constexpr size_t MaxModelDocumentBytes = MaxDeckBytes;
// A model document holding more values (numbers, strings, objects, arrays, ...) is refused as it
// is parsed: a model at every capacity limit with routings of 60 steps holds some 20,000, and each
// routing step 4.
inline constexpr size_t MaxDocumentValues = size_t{1} << 21;
// Names are held whole up to this many bytes.
inline constexpr size_t MaxNameBytes = 80;

// Reads a model document. label names it in the diagnostics. Throws RunError
// "label: /pointer: what is wrong" (or "label: line L, column C: ..." for a syntax error).
ModelInput ReadModelJson(std::string_view text, const std::string& label);

// Where the checks of the model built from in point: the JSON pointers of the document.
ModelPlaces DocumentPlaces(const std::string& label, const ModelInput& in);

// The names and the title as a model document holds them: UTF-8 text without a line feed,
// within their lengths, and no two stations (the transport included) or product types whose names
// differ but that the report's 5 columns would show alike. Throws RunError "label: /pointer: ..." for the first that
// is not.
void CheckModelNames(const ModelInput& in, const std::string& label);

// The document of in, indented by two blanks, ending with a line feed. label names the document
// being written in a refusal: CheckModelNames first, so that what is written can be read back.
std::string ModelJsonText(const ModelInput& in, const std::string& label);

// The shortest decimal text that reads back to v (strtod for double, strtof for float); a
// negative zero keeps its sign and its point ("-0.0").
std::string ShortestNumber(double v);
std::string ShortestNumber(float v);

}  // namespace torv

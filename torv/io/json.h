// The machine-readable form of a run: one JSON document with the workload model, the system
// measures, the functions of n, every station's measures and distribution and every sensitivity
// row, with the whole names. Keys name their units; numbers are the values the program holds
// (single-precision figures written with the shortest digits that read back to the same float).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/model.h"
#include "core/results.h"

namespace torv {

// The double whose shortest decimal form is that of v, so that the JSON shows the float's digits
// ("7.759", not "7.758999824523926") and reading them in single precision gives v back.
double FloatForJson(float v);

// Keys in the order they are built, so the document reads top-down like the report.
nlohmann::ordered_json BuildRunJson(const Model& m, const RunFigures& f);

// The document as text, indented by two blanks, ending with a line feed.
std::string RunJsonText(const Model& m, const RunFigures& f);

}  // namespace torv

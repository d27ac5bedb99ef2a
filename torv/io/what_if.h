// The outputs of --sweep and --design beside the report: the sweep table, its CSV file and its
// JSON member; the design file read against the deck, the design's text, its JSON member and the
// deck of the configuration found.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/design.h"
#include "core/model.h"
#include "core/sweep.h"

namespace torv {

// A station's or a type's whole name as the outputs show it, without blanks on either side.
std::string ShownName(const std::string& name);

std::string SweepTable(const Model& m, const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points);
std::string SweepCsv(const Model& m, const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points);
nlohmann::ordered_json SweepJson(const Model& m, const std::vector<SweepAxis>& axes,
                                 const std::vector<SweepPoint>& points);

// Reads a design file's text against the deck's model. Returns "" or the located reason it is
// refused ("design.json: /stations/MILL/max_servers: must be a whole number from 1 to 99").
std::string ReadDesignFile(std::string_view text, const std::string& label, const Model& m, DesignProblem& problem);

std::string DesignText(const Model& m, const DesignProblem& problem, const DesignResult& r);
nlohmann::ordered_json DesignJson(const Model& m, const DesignProblem& problem, const DesignResult& r);

// The deck with the configuration's servers, vehicles and N in columns 6-10 of their records and
// nothing else changed. REQUIRES: deck is the text the model was read from.
std::string DesignDeck(std::string_view deck, const Model& m, const DesignConfiguration& c);

// Pictures for --plot, each a complete SVG document of 720 x 400: the production rate against
// the first swept parameter, one curve per value of the second (up to ten); the design's frontier
// as cost against rate, with the target marked. StackedSvg puts them below the run's own picture
// (firstHeight high) in one document.
std::string SweepPlotSvg(const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points);
std::string DesignPlotSvg(const DesignProblem& problem, const DesignResult& r);
std::string StackedSvg(const std::string& first, int32_t firstHeight, const std::vector<std::string>& panels);

}  // namespace torv

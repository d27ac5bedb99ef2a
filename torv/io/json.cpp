/*
 * Gathers a finished run into one ordered JSON tree and writes that tree as text. BuildRunJson
 * takes the pieces from the helpers section by section, so the order of its assignments is the
 * order of the keys in the document. The helpers only read the Model and the RunFigures and share
 * no state. Single-precision figures go through F on their way in. Product types and stations of
 * the model are numbered from 1, whereas the station rows of the figures and of the sensitivity
 * table start at 0.
 */
#include "io/json.h"

#include <charconv>
#include <cstdlib>

namespace torv {

using Json = nlohmann::ordered_json;

// Goes through text: to_chars gives the fewest digits that identify the float, and strtod takes
// those digits as a double. The float nearest 0.1 becomes the text "0.1" and then the double 0.1,
// where a plain widening would show 0.10000000149011612. An infinity or NaN stays one on this
// path, and the JSON library writes it as null.
double FloatForJson(float v) {
  char buf[64];
  // The last byte is held back for the NUL, which to_chars does not write and strtod needs to find
  // the end.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
  if (ec != std::errc()) return v;
  *end = '\0';
  return std::strtod(buf, nullptr);
}

namespace {

Json F(float v) { return FloatForJson(v); }

Json StationModel(const Model& m, int32_t i) {
  const Station& st = m.StationAt(i);
  Json j;
  j["station"] = i;
  j["name"] = st.Name;
  // True for the one station after the workstations, so a reader of the document need not work out
  // M + 1.
  j["transport"] = i == m.TransportStation();
  j["servers"] = st.ServerCount;
  j["visit_frequency_fraction_of_operations"] = st.VisitFrequency;
  j["processing_time_min_per_visit"] = st.ProcessingTime;
  j["workload_min_per_operation"] = st.Workload;
  // Relies on the rule of FillStationTable that a station has 1 server or more; 6 minutes shared
  // by 3 servers give 2.
  j["workload_per_server_min_per_operation"] = st.Workload / st.ServerCount;
  return j;
}

Json ProductModel(const Model& m, int32_t k) {
  const ProductType& p = m.ProductAt(k);
  Json j;
  j["product_type"] = k;
  j["name"] = p.Name;
  j["routing_length"] = p.RoutingLength;
  j["production_fraction"] = p.ProductionFraction;
  j["item_value"] = p.ItemValue;
  j["operations_per_item"] = p.ProductOperations;
  Json workloads = Json::array();
  for (int32_t s = 1; s <= m.StationCount; ++s) {
    const double w = p.ProductWorkload[static_cast<size_t>(s)];
    // Stations without work are left out: workloads 4, 0 and 2 give two entries, for stations 1
    // and 3, so the station must be read from the entry and not from its place in the array. The
    // library makes an object of a braced list when each element is a pair starting with a string.
    if (w > 0.0) workloads.push_back(Json{{"station", s}, {"workload_min_per_operation", w}});
  }
  j["relative_workloads"] = std::move(workloads);
  return j;
}

Json SystemJson(const Model& m) {
  const SystemMeasures& s = m.System;
  Json j;
  j["items_in_system"] = m.ItemCount;
  j["production_rate_items_per_hour"] = F(s.ProductionRate);
  Json types = Json::array();
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const size_t ix = static_cast<size_t>(k);
    types.push_back(Json{{"product_type", k},
                         {"name", m.ProductAt(k).Name},
                         {"production_rate_items_per_hour", F(s.NumberPerHour[ix])},
                         {"value_per_hour", F(s.ValuePerHour[ix])}});
  }
  j["by_product_type"] = std::move(types);
  j["total_value_per_hour"] = F(s.TotalValue);
  j["time_in_system_min"] = F(s.TimeInSystem);
  j["processing_min_per_item"] = F(s.ProcessingPerItem);
  j["traveling_min_per_item"] = F(s.TravelingPerItem);
  j["waiting_min_per_item"] = F(s.WaitingPerItem);
  return j;
}

Json FunctionsJson(const Model& m, const RunFigures& f) {
  Json rows = Json::array();
  // Row n belongs to n items, so element 0 of Curve is passed over.
  for (int32_t n = 1; n <= f.CurveLength; ++n) {
    const FunctionsRow& r = f.Curve[static_cast<size_t>(n)];
    rows.push_back(Json{{"items", n},
                        {"production_rate_items_per_hour", F(r.Rate)},
                        {"time_in_system_min", F(r.Time)}});
  }
  Json j;
  j["rows"] = std::move(rows);
  j["limit_production_rate_items_per_hour"] = F(f.LimitProductionRate);
  j["bottleneck_station"] = m.BottleneckStation;
  return j;
}

Json StationJson(const Model& m, const StationFigures& s) {
  const StationMeasures& q = s.Measures;
  const StationPageFigures& p = s.Page;
  // The figures carry the station's number; its name and server count are looked up in the model
  // by it.
  const Station& st = m.StationAt(s.Station);
  Json j;
  j["station"] = s.Station;
  j["name"] = st.Name;
  j["servers"] = st.ServerCount;
  j["server_utilization"] = F(q.ServerUtilization);
  j["busy_servers"] = F(q.BusyServers);
  j["items_at_station"] = F(q.MeanAtStation);
  // The same figure as busy_servers, since an item in process occupies one server.
  j["items_in_process"] = F(q.BusyServers);
  j["items_waiting"] = F(p.ItemsWaiting);
  j["items_seen_on_arrival"] = F(q.MeanSeenOnArrival);
  j["length_increment"] = q.LengthIncrement;
  j["visits_per_item"] = F(p.VisitsPerItem);
  j["per_operation_min"] = Json{{"total", F(p.TotalPerOperation)},
                                {"processing", st.ProcessingTime},
                                {"waiting", F(p.WaitingPerOperation)}};
  j["per_item_min"] = Json{{"total", F(p.TotalPerItem)},
                           {"processing", F(p.ProcessingPerItem)},
                           {"waiting", F(p.WaitingPerItem)}};
  // Indexed by the number of items x = 0..N: x = 0 as the run holds it (single precision), then
  // the double fractions. Two plain arrays rather than an object per x: a tenth of the keys.
  Json exact = Json::array();
  Json exceeded = Json::array();
  exact.push_back(F(q.P0));
  exceeded.push_back(F(q.E0));
  // Starts at 1 because x = 0 is already in place; with 3 items each array ends up with 4 entries,
  // and the position equals x.
  for (int32_t x = 1; x <= m.ItemCount; ++x) {
    exact.push_back(q.QueueProbability[static_cast<size_t>(x)]);
    exceeded.push_back(q.ExceedProbability[static_cast<size_t>(x)]);
  }
  Json dist;
  dist["fraction_of_time_with_x_items"] = std::move(exact);
  dist["fraction_of_time_more_than_x_items"] = std::move(exceeded);
  j["distribution"] = std::move(dist);
  return j;
}

// Takes the percentage as a double, so a caller holding a float passes it through FloatForJson
// first; the implicit widening would otherwise bring in the extra digits.
Json RateChange(float rate, double percent) {
  return Json{{"production_rate_change_items_per_hour", F(rate)}, {"percent", percent}};
}

Json SensitivityJson(const Model& m, const RunFigures& f) {
  const SensitivityTables& t = f.Sensitivity;
  Json stations = Json::array();
  // Row r is not station r: a row names its own station, which is why the name is looked up
  // through s.Station.
  for (int32_t r = 0; r < t.StationRowCount; ++r) {
    const StationSensitivity& s = t.Stations[static_cast<size_t>(r)];
    stations.push_back(Json{{"station", s.Station},
                            {"name", m.StationAt(s.Station).Name},
                            {"one_minute_less_processing", RateChange(s.MinuteRateChange, FloatForJson(s.MinutePercent))},
                            {"one_percent_less_processing", RateChange(s.PercentRateChange, s.PercentPercent)},
                            {"one_minute_less_workload", RateChange(s.UtilRateChange, FloatForJson(s.UtilPercent))}});
  }
  Json products = Json::array();
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const ProductSensitivity& p = t.Products[static_cast<size_t>(k)];
    Json row;
    row["product_type"] = k;
    row["name"] = m.ProductAt(k).Name;
    row["production_rate_change_items_per_hour"] = F(p.RateChange);
    row["percent"] = F(p.Percent);
    row["value_change_per_hour"] = p.ValueChange;
    // Undefined when the total value of production is 0.
    row["value_percent"] = p.ValuePercentDefined ? F(p.ValuePercent) : Json(nullptr);
    products.push_back(std::move(row));
  }
  Json j;
  j["stations"] = std::move(stations);
  j["product_mix_less_0_01"] = std::move(products);
  return j;
}

}  // namespace

Json BuildRunJson(const Model& m, const RunFigures& f) {
  Json j;
  j["title"] = m.DeckTitle;
  j["options"] = Json{{"routing_echo", m.RoutingEchoFlag},
                      {"input_summary", m.InputSummaryFlag},
                      {"station_detail", m.StationDetailLevel},
                      {"sensitivity", m.SensitivityFlag}};

  Json model;
  model["workstation_count"] = m.StationCount;
  model["items_in_system"] = m.ItemCount;
  model["product_type_count"] = m.ProductTypeCount;
  model["operations_per_item"] = F(m.OperationsPerItem);
  model["peak_server_workload_min_per_operation"] = F(m.PeakServerWorkload);
  model["bottleneck_station"] = m.BottleneckStation;
  Json stations = Json::array();
  // Runs on to the transport station, so this array is one longer than workstation_count.
  for (int32_t i = 1; i <= m.TransportStation(); ++i) stations.push_back(StationModel(m, i));
  model["stations"] = std::move(stations);
  Json products = Json::array();
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) products.push_back(ProductModel(m, k));
  model["product_types"] = std::move(products);
  j["workload_model"] = std::move(model);

  j["system"] = SystemJson(m);
  j["functions_of_n"] = FunctionsJson(m, f);
  Json measures = Json::array();
  // Bounded by the number of stations in the figures rather than in the model, so a reader must
  // match entries by their station member.
  for (int32_t s = 0; s < f.StationCount; ++s) measures.push_back(StationJson(m, f.Stations[static_cast<size_t>(s)]));
  j["station_measures"] = std::move(measures);
  j["sensitivity"] = SensitivityJson(m, f);
  return j;
}

std::string RunJsonText(const Model& m, const RunFigures& f) {
  // The title and the names are the deck's bytes; any that are not UTF-8 become U+FFFD rather
  // than making the document unwritable.
  return BuildRunJson(m, f).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace torv

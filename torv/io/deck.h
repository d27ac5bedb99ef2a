// The records of the input deck read into the model: the title, the option, size, transport and
// station records with the checks of the model's limits and their defaults, the product records
// with their routings (echoed and summarised in the report as they are read), and the checks that
// refuse a deck whose workload model cannot be analysed.
#pragma once

#include "io/deck_text.h"

namespace torv {

struct Model;
class ReportWriter;

void ReadTitleRecord(DeckText& deck, Model& m);

// The records after the title; the workload model complete. Throws RunError naming the record,
// line and columns of anything refused; the report keeps the lines written before.
void ReadDeckBody(DeckText& deck, Model& m, ReportWriter& report);

}  // namespace torv

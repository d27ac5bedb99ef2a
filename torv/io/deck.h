// The records of the input deck read into the model: the title, the option, size, transport and
// station records with the checks of the model's limits and their defaults, the product records
// with their routings (echoed and summarised in the report as they are read), and the checks that
// refuse a deck whose workload model cannot be analysed.
#pragma once

#include "io/deck_text.h"

namespace torv {

struct Model;
struct ModelInput;
class ReportWriter;

// Each fills read with what its records give (after the deck's defaults, names without their
// trailing blanks), so that the model can be written as a model document.
void ReadTitleRecord(DeckText& deck, Model& m, ModelInput& read);

// The records after the title; the workload model complete. Throws RunError naming the record,
// line and columns of anything refused; the report keeps the lines written before.
// REQUIRES: read holds no station and no product type yet.
void ReadDeckBody(DeckText& deck, Model& m, ReportWriter& report, ModelInput& read);

}  // namespace torv

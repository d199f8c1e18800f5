// CSV metadata lists in both layouts (the results-log columns and the PlayItLive list): the lines
// into rows, the lookup by source file, and each row applied to a record under every field rule.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/ascii_text.h"
#include "model/time_text.h"
#include "sidecars/csv_metadata.h"

using namespace airfoldex;

namespace {

void ApplyRows(const CsvRowTable& table) {
  for (std::size_t r = 1; r <= table.count() && r <= 8; ++r) {
    const CsvRow& row = table.row(r);
    for (const int16_t rule : {1, 2, 3}) {
      CsvFieldRules rules;
      rules.fill(rule);
      for (const auto& c : fuzz::kAudioCases) {
        CartRecord record;
        fuzz::AsJobStep([&] { ApplyCsvRow(row, rules, record, c.format); });
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);

  for (const auto layout : {CsvLayout::Metadata, CsvLayout::Pil}) {
    CsvRowTable table;
    ParseCsvText(text, layout, "abc", table);
    FUZZ_CHECK(table.count() <= size + 1);
    for (std::size_t r = 1; r <= table.count(); ++r) {
      const CsvRow& row = table.row(r);
      const std::string& key = layout == CsvLayout::Pil ? row.CutNumber : row.SourceName;
      // The row a name finds is the first one of its key.
      if (const std::size_t found = table.Find(key + ".wav")) FUZZ_CHECK(found <= r);
    }
    ApplyRows(table);
  }
  for (const std::string& field : SplitCsvLine(text.substr(0, text.find('\n')))) {
    fuzz::AsJobStep([&] { NormaliseMinSec(field); });
  }
  return 0;
}

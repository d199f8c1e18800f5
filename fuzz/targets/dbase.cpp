// The ENCO cut database (dBase): the load of a whole file with its export rows, the lookup by cut
// number, and the record a row gives a source.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/ascii_text.h"
#include "model/time_text.h"
#include "sidecars/enco_database.h"

using namespace airfoldex;

namespace {

fuzz::ScratchFile& Scratch() {
  static fuzz::ScratchFile file("cuts.dbf");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFile& scratch = Scratch();
  scratch.Write(fuzz::Bytes(data, size));

  EncoCutTable table;
  int begun = 0;
  std::size_t exported = 0;
  const EncoExport out{[&begun] { ++begun; },
                       [&exported](const EncoRow& row) {
                         ++exported;
                         FUZZ_CHECK(!DbfCsvLine(row).empty());
                       }};
  const EncoLoadResult loaded = LoadEncoDatabase(scratch.path(), table, out);
  FUZZ_CHECK(loaded.ok || (table.size() == 0 && !loaded.error.empty()));
  FUZZ_CHECK(exported == table.size() && begun <= 1);
  // A record of at least one byte each, inside the file.
  FUZZ_CHECK(table.size() <= size);

  std::size_t applied = 0;
  for (const EncoRow& row : table.rows()) {
    const EncoRow* found = table.Find(row.CutID);
    FUZZ_CHECK(found && ToUpperAscii(CleanText(found->CutID)) == ToUpperAscii(CleanText(row.CutID)));
    if (++applied > 16) continue;
    for (const auto& c : fuzz::kAudioCases) {
      CartRecord record;
      fuzz::AsJobStep([&] {
        ApplyEncoCut(row, record, c.format);
        ApplyEncoTargetRule(record, row.CutID + ".wav");
      });
    }
  }
  return 0;
}

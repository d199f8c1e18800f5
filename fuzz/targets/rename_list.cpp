// The rename list (CSV or Tab separated): its entries and their lookup by file name, and the
// auto-increment cut number counted up from a template.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/ascii_text.h"
#include "naming/cut_numbering.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);

  RenameList list;
  const RenameListLoad loaded = ParseRenameList(text, list);
  FUZZ_CHECK(loaded.ok || (list.count() == 0 && !loaded.error.empty()));
  FUZZ_CHECK(list.count() <= 10000);
  for (std::size_t i = 1; i <= list.count(); ++i) {
    const std::size_t found = list.Find(list.entry(i).Filename);
    FUZZ_CHECK(found >= 1 && found <= i);
    FUZZ_CHECK(ToLowerAscii(list.entry(found).Filename) == ToLowerAscii(list.entry(i).Filename));
  }

  // The first line as a cut number template, counted up a few times.
  std::string cut(text.substr(0, std::min<std::size_t>(text.find('\n'), 64)));
  fuzz::AsJobStep([&] {
    for (int i = 0; i < 3; ++i) {
      const std::string next = NextCutNumber(cut);
      FUZZ_CHECK(next.size() >= cut.size());
      cut = next;
    }
  });
  return 0;
}

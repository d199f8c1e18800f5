// The APE tag on a WAV: the items of a tag, and the tag found at the end of a file or in the
// 8 KiB before it.

#include "riff/ape.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/source_file.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::Notes diag;

  // The input as the items of a tag; every item read lies inside the bytes.
  std::size_t held = 0;
  for (const auto& item : ParseApeItems(bytes, 0xFFFFFFFFu, &diag))
    held += 9 + item.key.size() + item.value.size();
  FUZZ_CHECK(held <= size);

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  for (const double seconds : {0.0, 185.5, -1.0, 1e300}) {
    if (const auto values = ReadApeTag(file, seconds, &diag)) {
      FUZZ_CHECK(!values->Duration.empty() || !values->Segue.empty() || values->Duration == values->Segue);
    }
  }
  return 0;
}

// The DISP chunk: its bytes, the searches near the start and the end, and the chunk built back
// from the text read.

#include "riff/disp.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/cart_record.h"
#include "riff/source_file.h"

using namespace airfoldex;

namespace {

// A text built into a chunk reads back as the same text, in a chunk of even size.
void CheckRoundTrip(const std::string& text) {
  const std::string chunk = BuildDispChunk(text);
  FUZZ_CHECK(fuzz::WholeChunks(chunk) && chunk.size() % 2 == 0);
  DispRecord back;
  FUZZ_CHECK(ParseDispChunk(chunk, 0, back));
  FUZZ_CHECK(back.DispText == CleanText(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::Notes diag;

  DispRecord disp;
  if (ParseDispChunk(bytes, 0, disp, &diag)) {
    FUZZ_CHECK(disp.DispText.size() <= 64 * 1024);
    CheckRoundTrip(disp.DispText);
  }
  CheckRoundTrip(std::string(bytes.substr(0, 256)));

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  if (ReadDispAtStart(file, disp, &diag)) CheckRoundTrip(disp.DispText);
  if (ReadDispAtEnd(file, disp, &diag)) CheckRoundTrip(disp.DispText);
  return 0;
}

// The cart chunk: its bytes parsed and rendered back, the searches near the start and the end of a
// file with their repairs, and the normalisation before a cart is written.

#include "riff/cart.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/source_file.h"

using namespace airfoldex;

namespace {

// Rendering a record and parsing the chunk gives every field of the record back.
void CheckRoundTrip(const CartRecord& record) {
  const std::string chunk = RenderCartChunk(record);
  FUZZ_CHECK(chunk.size() == kCartWrittenSize);
  CartRecord back = ParseCartChunk(chunk);
  FUZZ_CHECK(back.TagText.empty());
  back.ChunkId = record.ChunkId;
  back.ChunkSize = record.ChunkSize;
  back.TagText = record.TagText;
  FUZZ_CHECK(back == record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);

  // The input as one chunk.
  CartRecord parsed = ParseCartChunk(bytes);
  FUZZ_CHECK(parsed.TagText.size() <= 64 * 1024);
  CheckRoundTrip(parsed);
  PrepareCartForWrite(parsed);
  CheckRoundTrip(parsed);

  // The input as a file searched for a chunk.
  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  fuzz::Notes diag;
  CartRecord atStart;
  FindCartAtStart(file, atStart, &diag);
  IsRivendellProducer(atStart);
  for (const bool myriad : {false, true}) {
    CartRecord atEnd;
    int yields = 0;
    FindCartAtEnd(
        file, atEnd, CartEndRules{myriad}, [&yields] { ++yields; }, &diag);
    PrepareCartForWrite(atEnd);
    MarkMp3Producer(atEnd);
    CheckRoundTrip(atEnd);
  }
  return 0;
}

// The id3 chunk: the frames of an ID3v2.2, 2.3 or 2.4 tag into the LIST/INFO values, and the chunk
// found by the chunk walk or in the 8 KiB before the end of a file.

#include "riff/id3_chunk.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/default_cart.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::Notes diag;

  ListInfoValues values;
  ParseId3Tag(bytes, values, &diag);
  for (const auto& tag : kListInfoTags) FUZZ_CHECK(values.Get(tag.tag).size() <= size);

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  bool wellFormed = false;
  const auto chunks = WalkChunks(file, &wellFormed, &diag);
  ReadId3Chunk(file, chunks, values, &diag);

  // The record of a "WAV w/ID3" source: the default record in its ID3 form, from these values.
  for (const auto& c : fuzz::kAudioCases) {
    for (const auto style : {DefaultCartStyle::Standard, DefaultCartStyle::Mp3}) {
      DefaultCartInputs in;
      in.Format = c.format;
      in.DataSize = c.audioBytes;
      in.Style = style;
      in.Isrf = values.Get("ISRF");
      in.Imed = values.Get("IMED");
      in.Id3Intro = values.Get("ISRF");
      in.Id3Segue = values.Get("IMED");
      in.Id3Ending = values.Get("TEND");
      in.Id3Year = values.Get("IYER");
      CartRecord record;
      BuildDefaultCart(record, in, true);
    }
  }
  return 0;
}

// Tagwell reading an MP3's tags: the ID3v2 frames of every version from bytes, the tag found in a
// file and its frame store through every property, and the ID3v1 tag at the end.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "id3v2_tag.h"
#include "tagwell/tagwell.h"

using namespace airfoldex;

namespace {

fuzz::ScratchFile& Scratch() {
  static fuzz::ScratchFile file("tags.mp3");
  return file;
}

void ReadEveryProperty(const tagwell::cMP3ID3v2& v2) {
  v2.Title(), v2.Artist(), v2.Album(), v2.Year(), v2.Track(), v2.Comment(), v2.Genre(), v2.OtherGenreName();
  v2.EncodedBy(), v2.Composer(), v2.OriginalArtist(), v2.Copyright(), v2.PlayCounter(), v2.LinkTo();
  v2.AudioURL(), v2.ArtistURL(), v2.BuyURL(), v2.Lyrics();
  for (int i = 1; i <= v2.FrameCount(); ++i) {
    const std::string id = v2.Frame(i);
    const int n = v2.TagsInFrame(id);
    FUZZ_CHECK(n >= 1);
    for (int k = 1; k <= n; ++k) v2.FrameValue(id, k);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);

  // The input as the frames of a tag, for every version and flag the header may give.
  for (const int version : {2, 3, 4}) {
    for (const uint8_t flags : {0x00, 0x40, 0x80, 0xD0}) {
      std::vector<std::string> skipped;
      bool overran = false;
      std::size_t framesEnd = 0;
      const auto frames = tagwell::id3v2::ParseFrames(version, flags, bytes, &skipped, &overran, &framesEnd);
      FUZZ_CHECK(framesEnd <= size);
      for (const auto& f : frames) FUZZ_CHECK(!f.id.empty() && f.body.size() <= size);
    }
  }

  // The input as a file.
  fuzz::ScratchFile& scratch = Scratch();
  scratch.Write(bytes);
  const std::string path = scratch.path().string();
  {
    tagwell::io::File file = tagwell::io::File::OpenRead(path, tagwell::ErrorSource::kID3v2);
    const tagwell::id3v2::ReadResult tag = tagwell::id3v2::ReadTag(file);
    if (tag.location.found) {
      FUZZ_CHECK(tag.location.offset < size);
      FUZZ_CHECK(tag.location.occupied <= size - tag.location.offset);
    }
    tagwell::id3v2::HasMpegAudio(file);
  }
  tagwell::cMP3Tags tags;
  tags.Init();
  tags.cID3v1()->setMP3File(path);
  tags.cID3v2()->setMP3File(path);
  ReadEveryProperty(*tags.cID3v2());
  const tagwell::cMP3ID3v1& v1 = *tags.cID3v1();
  FUZZ_CHECK(v1.Title().size() <= 60 && v1.Artist().size() <= 60 && v1.Comment().size() <= 60);
  return 0;
}

// Tagwell writing tags into a damaged or hostile MP3: both tags in one step, then the ID3v2 tag
// alone. A write either succeeds and the values read back, or raises and leaves the file as it was.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "id3v2_tag.h"
#include "tagwell/tagwell.h"

using namespace airfoldex;

namespace {

fuzz::ScratchFile& Scratch() {
  static fuzz::ScratchFile file("tags.mp3");
  return file;
}

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a write; on failure the file holds what it held before.
template <typename Write>
bool WriteOrKeep(const std::string& path, Write&& write) {
  const std::string before = Content(path);
  try {
    write();
    return true;
  } catch (const tagwell::Error&) {
    FUZZ_CHECK(Content(path) == before);
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFile& scratch = Scratch();
  scratch.Write(fuzz::Bytes(data, size));
  const std::string path = scratch.path().string();

  const std::string title = "Caf\xC3\xA9 \xE2\x80\x93 Title";
  {
    tagwell::cMP3Tags tags;
    tags.Init();
    tags.cID3v1()->setMP3File(path);
    tags.cID3v2()->setMP3File(path);
    tags.cID3v1()->setTitle("Cafe");
    tags.cID3v2()->setTitle(title);
    tags.cID3v2()->setComment(std::string("one\0\r\ntwo", 9));
    if (WriteOrKeep(path, [&] { tags.Update(); })) {
      tagwell::cMP3Tags back;
      back.Init();
      back.cID3v2()->setMP3File(path);
      back.cID3v1()->setMP3File(path);
      FUZZ_CHECK(back.cID3v2()->Title() == title);
      FUZZ_CHECK(back.cID3v1()->Title() == "Cafe");
    }
  }
  {
    // The ID3v2 tag alone: nothing after the space the old tag's header claimed is lost.
    const std::string before = Content(path);
    uint64_t claimed = 0;
    {
      tagwell::io::File file = tagwell::io::File::OpenRead(path, tagwell::ErrorSource::kID3v2);
      const tagwell::id3v2::TagLocation loc = tagwell::id3v2::ReadTag(file).location;
      if (loc.found && loc.offset == 0) claimed = std::max(loc.span, loc.occupied);
    }
    tagwell::cMP3ID3v2 v2;
    v2.setMP3File(path);
    v2.setArtist("Artist");
    if (WriteOrKeep(path, [&] { v2.Update(); })) {
      tagwell::cMP3ID3v2 back;
      back.setMP3File(path);
      FUZZ_CHECK(back.Artist() == "Artist");
      const std::string after = Content(path);
      FUZZ_CHECK(after.size() >= 10 && after.substr(0, 3) == "ID3");
      const std::size_t area = 10 + ((std::size_t{static_cast<uint8_t>(after[6])} & 0x7F) << 21 |
                                     (std::size_t{static_cast<uint8_t>(after[7])} & 0x7F) << 14 |
                                     (std::size_t{static_cast<uint8_t>(after[8])} & 0x7F) << 7 |
                                     (std::size_t{static_cast<uint8_t>(after[9])} & 0x7F));
      FUZZ_CHECK(area <= after.size());
      const std::size_t kept = after.size() - area;
      FUZZ_CHECK(kept <= before.size() && before.size() - kept <= claimed);
      FUZZ_CHECK(after.compare(area, kept, before, before.size() - kept, kept) == 0);
    }
  }
  return 0;
}

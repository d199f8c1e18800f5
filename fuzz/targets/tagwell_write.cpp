// Tagwell writing tags into a damaged or hostile MP3: both tags in one step, then the ID3v2 tag
// alone. A write either succeeds and the values read back, or raises and leaves the file as it was.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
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
    tagwell::cMP3ID3v2 v2;
    v2.setMP3File(path);
    v2.setArtist("Artist");
    if (WriteOrKeep(path, [&] { v2.Update(); })) {
      tagwell::cMP3ID3v2 back;
      back.setMP3File(path);
      FUZZ_CHECK(back.Artist() == "Artist");
    }
  }
  return 0;
}

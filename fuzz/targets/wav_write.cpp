// The destination WAV written around a hostile source: identified as the job identifies it, then
// written with a cart chunk and, as --keep-chunks asks, the source's other chunks. A write that
// succeeds is a whole RIFF file whose audio is the source's, byte for byte; one that fails leaves
// nothing behind.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "riff/bytes.h"
#include "riff/cart.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

namespace {

fuzz::ScratchFile& Scratch() {
  static fuzz::ScratchFile file("source.wav");
  return file;
}

std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The audio of a written file: the body of its data chunk, when its chunks end exactly at its end
// (the last one maybe without its pad byte) and its RIFF size is its length less 8.
bool AudioOfWholeWav(std::string_view wav, std::string_view& audio) {
  if (wav.size() < 12 || wav.substr(0, 4) != "RIFF" || wav.substr(8, 4) != "WAVE") return false;
  if (bytes::le32(wav.data() + 4) != wav.size() - 8) return false;
  bool data = false;
  std::size_t at = 12;
  while (at < wav.size()) {
    if (wav.size() - at < 8) return false;
    const uint64_t size = bytes::le32(wav.data() + at + 4);
    if (size > wav.size() - at - 8) return false;
    if (!data && wav.substr(at, 4) == "data") {
      audio = wav.substr(at + 8, static_cast<std::size_t>(size));
      data = true;
    }
    at += 8 + static_cast<std::size_t>(size) + (size & 1u);
  }
  return data && at <= wav.size() + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFile& scratch = Scratch();
  const std::string_view bytes = fuzz::Bytes(data, size);
  scratch.Write(bytes);
  const SourceFile source(scratch.path());
  WaveFormat format;
  WavLayout layout;
  fuzz::Notes diag;
  if (!IdentifyWav(source, format, layout, &diag)) return 0;

  CartRecord record;
  FindCartAtStart(source, record, &diag);
  PrepareCartForWrite(record);
  TargetChunks chunks;
  chunks.before = RenderCartChunk(record);
  chunks.keptFromSource = OtherChunks(layout, chunks.before);
  const auto dest = scratch.folder() / "dest.wav";
  WriteOptions options;
  options.keepSourceTimes = false;
  const WriteResult written = WriteDestinationWav(source, dest, format, layout, chunks, {}, options);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch.folder())) ++entries;
  if (!written.ok) {
    FUZZ_CHECK(!std::filesystem::exists(dest) && entries == 1);
    return 0;
  }
  FUZZ_CHECK(entries == 2);
  const std::string out = Content(dest);
  std::string_view audio;
  FUZZ_CHECK(AudioOfWholeWav(out, audio));
  FUZZ_CHECK(audio == bytes.substr(static_cast<std::size_t>(layout.DataOffset + 8), audio.size()));
  FUZZ_CHECK(audio.size() == layout.AudioBytes);
  return 0;
}

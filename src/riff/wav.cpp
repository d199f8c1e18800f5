#include "riff/wav.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string_view>
#include <system_error>

#include "model/ascii_text.h"
#include "model/platform.h"
#include "riff/bytes.h"
#include "riff/source_file.h"
#include "riff/staged_file.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define AIRFOLDEX_POSIX_TIMES 1
#endif

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxChunks = 4096;
constexpr uint32_t kMaxFmtBody = 64 * 1024;
// A fact chunk holds a sample count (4 bytes); anything much longer is not one.
constexpr uint32_t kMaxFactBody = 1024;
// The first bytes searched for a "fmt " header when nothing else located one.
constexpr uint64_t kFmtSearchSpan = 64 * 1024;
// The backward search for "data" covers the first 72 KiB (nine 8 KiB windows).
constexpr uint64_t kDataSearchSpan = 9 * 8192;
constexpr uint64_t kJunkScanSpan = 8192;
// Chunks followed from the fmt chunk to the data chunk when the chunk list is damaged.
constexpr int kMaxFollowChunks = 64;
constexpr std::size_t kCopyBlock = 1 << 20;
// The kernel copies this much between two looks at the progress (and the Abort click).
constexpr std::size_t kKernelCopyBlock = 8 << 20;

void Note(Diagnostics* diag, std::string code, std::string chunk, uint64_t offset, std::string text) {
  if (diag) diag->push_back(Diagnostic{std::move(code), std::move(chunk), offset, std::move(text)});
}

std::string Printable(std::string_view id) {
  std::string out;
  for (unsigned char c : id) {
    if (c >= 0x20 && c <= 0x7E) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

struct ChunkHeader {
  std::string id;
  uint32_t size = 0;
};

// The 8-byte header at offset, when all of it lies in the file.
std::optional<ChunkHeader> HeaderAt(const SourceFile& file, uint64_t offset) {
  if (offset > file.size() || file.size() - offset < 8) return std::nullopt;
  const std::string h = file.Read(offset, 8);
  if (h.size() < 8) return std::nullopt;
  return ChunkHeader{h.substr(0, 4), bytes::le32(h.data() + 4)};
}

// A header that can start a chunk at offset: printable id and a body that fits in the file.
bool FitsAsChunk(const SourceFile& file, uint64_t offset) {
  const auto h = HeaderAt(file, offset);
  return h && bytes::IsPrintableId(h->id) && h->size <= file.size() - offset - 8;
}

bool IsRiffWave(std::string_view header) {
  return header.size() >= 12 && (header.substr(0, 4) == "RIFF" || header.substr(0, 4) == "RF64") &&
         header.substr(8, 4) == "WAVE";
}

std::vector<ChunkInfo> Walk(const SourceFile& file, bool* wellFormed, Diagnostics* diag) {
  std::vector<ChunkInfo> chunks;
  bool good = false;
  const uint64_t n = file.size();
  if (!IsRiffWave(file.Read(0, 12))) {
    if (wellFormed) *wellFormed = false;
    return chunks;
  }
  uint64_t pos = 12;
  while (true) {
    if (pos == n) {
      good = true;
      break;
    }
    if (n - pos < 8) {
      Note(diag, "trailing-bytes", "", pos,
           std::to_string(n - pos) + " bytes after the last chunk are too short for a chunk header");
      break;
    }
    const auto h = HeaderAt(file, pos);
    if (!h || !bytes::IsPrintableId(h->id)) {
      Note(diag, "bad-chunk-id", h ? Printable(h->id) : "", pos,
           "the chunk list stops at a header whose id is not printable text");
      break;
    }
    if (chunks.size() >= kMaxChunks) {
      Note(diag, "too-many-chunks", "", pos,
           "the chunk list was cut after " + std::to_string(kMaxChunks) + " chunks");
      break;
    }
    ChunkInfo info{h->id, pos, h->size, false, {}};
    if (h->id == "LIST" && h->size >= 4) info.listType = file.Read(pos + 8, 4);
    const uint64_t room = n - pos - 8;
    if (h->size > room) {
      info.clamped = true;
      chunks.push_back(info);
      Note(diag, "chunk-clamped", h->id, pos,
           "the chunk claims " + std::to_string(h->size) + " bytes but only " + std::to_string(room) +
               " remain in the file");
      break;
    }
    chunks.push_back(info);
    const uint64_t end = pos + 8 + h->size;
    if ((h->size & 1u) == 0) {
      pos = end;
      continue;
    }
    if (end == n) {  // the writer left out the final pad byte
      good = true;
      break;
    }
    // Some writers leave out the pad byte after an odd chunk; take the unpadded position only
    // when the padded one cannot hold a chunk and the unpadded one can.
    if (!FitsAsChunk(file, end + 1) && FitsAsChunk(file, end)) {
      Note(diag, "pad-missing", h->id, pos, "no pad byte follows this odd-sized chunk");
      pos = end;
    } else {
      pos = end + 1;
    }
  }
  if (wellFormed) *wellFormed = good;
  return chunks;
}

void ReadFormatFields(std::string_view body, WaveFormat& format) {
  bytes::Cursor c(body);
  format.FormatTag = c.le16();
  format.Channels = c.le16();
  format.SamplesPerSec = c.le32();
  format.AvgBytesPerSec = c.le32();
  format.BlockAlign = c.le16();
  format.BitsPerSample = c.le16();
}

// A format some program could play: channels and rate present and within what recorders make, no
// more channels than any multichannel layout has, and for linear audio (PCM, float, extensible) a
// sample size and a block; a damaged fmt chunk must not become a WAV that nothing can open.
constexpr uint16_t kMaxChannels = 256;
constexpr uint32_t kMaxSampleRate = 768000;
constexpr uint16_t kMaxLinearBits = 64;
bool PlausibleFormat(const WaveFormat& f) {
  if (f.Channels == 0 || f.Channels > kMaxChannels || f.SamplesPerSec == 0 ||
      f.SamplesPerSec > kMaxSampleRate) {
    return false;
  }
  const bool linear = f.FormatTag == 1 || f.FormatTag == 3 || f.FormatTag == 0xFFFE;
  // A frame of linear audio holds a sample of every channel: a smaller frame (32-bit stereo in
  // blocks of 2 bytes) describes no audio that a reader could play.
  const uint32_t sampleBytes = (static_cast<uint32_t>(f.BitsPerSample) + 7) / 8;
  return !linear || (f.BitsPerSample != 0 && f.BitsPerSample <= kMaxLinearBits && f.BlockAlign != 0 &&
                     f.BlockAlign >= sampleBytes * f.Channels);
}

// Reads the fmt chunk whose header is at offset; true when it is usable (at least the six
// format fields, plausible values, a bounded size).
bool ReadFmtAt(const SourceFile& file, uint64_t offset, WaveFormat& format, WavLayout& layout,
               Diagnostics* diag) {
  const auto h = HeaderAt(file, offset);
  if (!h || h->id != "fmt ") return false;
  if (h->size < 16) {
    Note(diag, "fmt-too-small", "fmt ", offset, "the fmt chunk holds fewer than 16 bytes");
    return false;
  }
  if (h->size > kMaxFmtBody) {
    Note(diag, "fmt-too-large", "fmt ", offset, "the fmt chunk claims an implausible size");
    return false;
  }
  std::string body = file.Read(offset + 8, h->size);
  if (body.size() < 16) {
    Note(diag, "fmt-truncated", "fmt ", offset, "the file ends inside the fmt chunk");
    return false;
  }
  WaveFormat candidate;
  ReadFormatFields(body, candidate);
  if (!PlausibleFormat(candidate)) {
    Note(diag, "fmt-implausible", "fmt ", offset,
         "the fmt chunk gives an impossible sample rate, channel count, sample size or block");
    return false;
  }
  if (body.size() < h->size) {
    Note(diag, "chunk-clamped", "fmt ", offset, "the file ends inside the fmt chunk; its extension is cut");
  }
  format = candidate;
  layout.FmtFound = true;
  layout.FmtOffset = offset;
  layout.FmtChunkSize = static_cast<int32_t>(h->size);
  layout.FmtBody = std::move(body);
  // The header of the chunk that follows the fmt chunk.
  const uint64_t next = offset + 8 + h->size + (h->size & 1u);
  const std::string follow = file.ReadZeroFilled(next, 8);
  std::copy_n(follow.data(), 4, layout.FollowId.begin());
  layout.FollowSize = static_cast<int32_t>(bytes::le32(follow.data() + 4));
  return true;
}

// Searches the first 64 KiB for a "fmt " header that reads as a usable fmt chunk.
bool SearchFmt(const SourceFile& file, WaveFormat& format, WavLayout& layout) {
  const std::string head = file.Read(0, kFmtSearchSpan);
  for (auto at = head.find("fmt "); at != std::string::npos; at = head.find("fmt ", at + 1)) {
    if (ReadFmtAt(file, at, format, layout, nullptr)) return true;
  }
  return false;
}

// Follows the chunk headers after the fmt chunk to a "data" chunk.
std::optional<uint64_t> FollowToData(const SourceFile& file, const WavLayout& layout) {
  const auto fmtSize = static_cast<uint32_t>(layout.FmtChunkSize);
  uint64_t pos = layout.FmtOffset + 8 + fmtSize + (fmtSize & 1u);
  for (int i = 0; i < kMaxFollowChunks; ++i) {
    const auto h = HeaderAt(file, pos);
    if (!h || !bytes::IsPrintableId(h->id)) return std::nullopt;
    if (EqualsNoCase(h->id, "data")) return pos;
    if (h->size > file.size() - pos - 8) return std::nullopt;
    pos += 8 + static_cast<uint64_t>(h->size) + (h->size & 1u);
  }
  return std::nullopt;
}

// The last "data" text in the first 72 KiB.
std::optional<uint64_t> SearchDataBackwards(const SourceFile& file) {
  const std::string head = file.Read(0, kDataSearchSpan);
  const auto at = head.rfind("data");
  if (at == std::string::npos || at < 12) return std::nullopt;
  return at;
}

// Chunk ids that a writer puts after streamed audio.
constexpr std::string_view kTrailingIds[] = {"LIST", "cart", "DISP", "id3 ", "ID3 ", "bext", "iXML", "cue ",
                                             "JUNK", "PAD ", "scot", "av10", "rdxl", "fact", "smpl", "inst"};
// The bytes that start one of them: the search below asks at every byte of 64 KiB of audio, and
// most bytes start none.
constexpr std::array<bool, 256> kTrailingIdStarts = [] {
  std::array<bool, 256> starts{};
  for (const auto id : kTrailingIds) starts[static_cast<unsigned char>(id[0])] = true;
  return starts;
}();

bool IsTrailingChunkId(std::string_view id) {
  if (id.empty() || !kTrailingIdStarts[static_cast<unsigned char>(id[0])]) return false;
  for (const auto known : kTrailingIds) {
    if (id == known) return true;
  }
  return false;
}

// Where the chunks that end a file begin, after audio whose size the writer never filled in: the
// first place after `from`, within the last 64 KiB, where a known chunk starts a run of chunks that
// ends exactly at the end of the file.
std::optional<uint64_t> TrailingChunks(const SourceFile& file, uint64_t from) {
  constexpr uint64_t kTail = 64 * 1024;
  const uint64_t n = file.size();
  const uint64_t start = std::max(from, n > kTail ? n - kTail : 0);
  if (start >= n) return std::nullopt;
  const std::string tail = file.Read(start, n - start);
  for (std::size_t i = 0; i + 8 <= tail.size(); ++i) {
    if (!IsTrailingChunkId(std::string_view(tail).substr(i, 4))) continue;
    uint64_t pos = start + i;
    for (int chunks = 0; chunks < 64 && pos + 8 <= n; ++chunks) {
      const std::string_view h = std::string_view(tail).substr(static_cast<std::size_t>(pos - start), 8);
      if (!bytes::IsPrintableId(h.substr(0, 4))) break;
      const uint64_t size = bytes::le32(h.data() + 4);
      if (size > n - pos - 8) break;
      const uint64_t end = pos + 8 + size;
      if (end == n || end + (size & 1u) == n) return start + i;
      pos = end + (size & 1u);
    }
  }
  return std::nullopt;
}

// Whether the bytes from `pos` walk as a chain of chunks (printable ids, sizes that fit) that ends
// exactly at the end of the file, or a pad byte before it.
bool ChunksRunToTheEnd(const SourceFile& file, uint64_t pos) {
  const uint64_t n = file.size();
  if (pos >= n) return false;
  for (int chunks = 0; chunks < 256 && pos + 8 <= n; ++chunks) {
    const std::string h = file.Read(pos, 8);
    if (h.size() != 8 || !bytes::IsPrintableId(std::string_view(h).substr(0, 4))) return false;
    const uint64_t size = bytes::le32(h.data() + 4);
    if (size > n - pos - 8) return false;
    const uint64_t end = pos + 8 + size;
    if (end == n || end + (size & 1u) == n) return true;
    pos = end + (size & 1u);
  }
  return false;
}

// Sets DataOffset, DataSize and AudioBytes from the header at offset.
bool TakeData(const SourceFile& file, uint64_t offset, WavLayout& layout, Diagnostics* diag) {
  const auto h = HeaderAt(file, offset);
  if (!h) return false;
  layout.DataOffset = offset;
  layout.DataSize = h->size;
  const uint64_t room = file.size() - offset - 8;
  layout.AudioBytes = std::min<uint64_t>(h->size, room);
  if (h->size == 0 && room > 0 && ChunksRunToTheEnd(file, offset + 8)) {
    // An empty data chunk with the file's other chunks after it: no audio, as other programs read it.
    layout.AudioBytes = 0;
    Note(diag, "data-empty", h->id, offset, "the data chunk holds no audio");
  } else if ((h->size == 0xFFFFFFFFu || h->size == 0) && room > 0) {
    // A streaming writer never came back to fill in the size: the audio runs to the chunks that end
    // the file, or to its end, as other programs read it.
    const auto trailing = TrailingChunks(file, offset + 8);
    layout.AudioBytes = trailing ? *trailing - offset - 8 : room;
    Note(diag, "data-size-unknown", h->id, offset,
         "the data chunk's size (" + std::to_string(h->size) + ") was never filled in; the audio runs " +
             (trailing ? "to the chunks that end the file" : "to the end of the file"));
  } else if (h->size > room) {
    Note(diag, "data-clamped", h->id, offset,
         "the data chunk claims " + std::to_string(h->size) + " bytes but the file holds " +
             std::to_string(room));
  } else if (h->size == 0) {
    Note(diag, "data-empty", h->id, offset, "the data chunk holds no audio");
  }
  return true;
}

bool ScanJunk(const SourceFile& file, WaveFormat& format, WavLayout& layout, Diagnostics* diag) {
  const std::string head = file.Read(0, kJunkScanSpan);
  const auto fmtAt = head.find("fmt ");
  if (fmtAt == std::string::npos || !ReadFmtAt(file, fmtAt, format, layout, diag)) return false;
  const auto dataAt = head.find("data");
  if (dataAt == std::string::npos || dataAt < 12) return false;
  const auto h = HeaderAt(file, dataAt);
  if (!h || !EqualsNoCase(h->id, "data")) return false;
  return TakeData(file, dataAt, layout, diag);
}

// The layout marks that the rest of the system reads from the leading chunk.
void NoteLeadingChunk(const SourceFile& file, WavLayout& layout) {
  const std::string first = file.ReadZeroFilled(12, 4);
  if (first == "JUNK") {
    layout.JunkFirst = true;
  } else if (first == "AIR1") {
    layout.PrefixOffset = 12;
  } else if (first == "LIST") {
    layout.PrefixOffset = 20;
  } else if (first == "AIR7") {
    const uint64_t air1 = static_cast<uint64_t>(file.Le32At(16)) + 20;
    if (file.ReadZeroFilled(air1, 4) == "AIR1" && air1 <= static_cast<uint64_t>(INT32_MAX)) {
      layout.PrefixOffset = static_cast<int32_t>(air1);
    }
  }
}

// Where the layout of the leading chunk puts the fmt chunk, for files whose chunk list is damaged.
std::vector<uint64_t> FmtCandidatesFromLeadingChunk(const SourceFile& file) {
  const std::string first = file.ReadZeroFilled(12, 4);
  std::vector<uint64_t> out;
  if (first == "fmt ") {
    out.push_back(12);
  } else if (first == "AIR1") {
    // The AIR1 block is 2048 bytes; the size field may say otherwise.
    out.push_back(2068);
    out.push_back(20 + static_cast<uint64_t>(file.Le32At(16)));
  } else if (first == "AIR7") {
    const uint64_t air1 = static_cast<uint64_t>(file.Le32At(16)) + 20;
    if (file.ReadZeroFilled(air1, 4) == "AIR1") {
      const uint64_t air1Size = file.Le32At(air1 + 4);
      out.push_back(air1 + 8 + air1Size);
      out.push_back(air1Size + 2076);  // both blocks of the usual 2048 bytes
    }
  } else if (first == "LIST") {
    const uint64_t listSize = file.Le32At(16);
    out.push_back(20 + listSize);
    if (listSize & 1u) out.push_back(21 + listSize);
  }
  return out;
}

bool IdentifyFromChunks(const SourceFile& file, WaveFormat& format, WavLayout& layout, Diagnostics* diag) {
  const ChunkInfo* data = nullptr;
  bool haveFmt = false;
  for (const auto& c : layout.Chunks) {
    if (!haveFmt && c.id == "fmt ") haveFmt = ReadFmtAt(file, c.offset, format, layout, diag);
    if (!data && EqualsNoCase(c.id, "data")) data = &c;  // "DATA" too, as some writers spell it
  }
  if (!haveFmt || !data) return false;
  return TakeData(file, data->offset, layout, diag);
}

bool IdentifyFromLayoutRules(const SourceFile& file, WaveFormat& format, WavLayout& layout,
                             Diagnostics* diag) {
  if (layout.JunkFirst && ScanJunk(file, format, layout, diag)) return true;
  bool haveFmt = false;
  for (uint64_t at : FmtCandidatesFromLeadingChunk(file)) {
    if ((haveFmt = ReadFmtAt(file, at, format, layout, diag))) break;
  }
  if (!haveFmt) {
    haveFmt = SearchFmt(file, format, layout);
    if (haveFmt) {
      Note(diag, "fmt-searched", "fmt ", layout.FmtOffset, "the fmt chunk was found by searching the file");
    }
  }
  if (!haveFmt) {
    Note(diag, "no-fmt", "fmt ", 0, "no usable fmt chunk was found");
    return false;
  }
  if (auto at = FollowToData(file, layout)) return TakeData(file, *at, layout, diag);
  if (auto at = SearchDataBackwards(file)) {
    Note(diag, "data-searched", "data", *at, "the data chunk was found by searching for its id");
    return TakeData(file, *at, layout, diag);
  }
  Note(diag, "no-data", "data", 0, "no data chunk was found");
  return false;
}

// The number of audio bytes the text rule finds: the first "data" in the first 512 bytes, less a
// LIST chunk near the end.
double ProbeBySearch(const SourceFile& file) {
  WaveFormat format;
  const std::string fmt = file.ReadZeroFilled(12, 24);
  ReadFormatFields(std::string_view(fmt).substr(8), format);
  const std::string head = ToLowerAscii(file.Read(0, 512));
  const auto dataAt = head.find("data");
  if (dataAt == std::string::npos) return 0;
  int64_t size = file.Le32At(dataAt + 4);
  if (file.size() > 1) {
    const uint64_t tailEnd = file.size() - 1;
    const uint64_t tailStart = tailEnd > 512 ? tailEnd - 512 : 0;
    const std::string tail = ToLowerAscii(file.Read(tailStart, tailEnd - tailStart));
    const auto listAt = tail.find("list");
    if (listAt != std::string::npos) size -= static_cast<int64_t>(file.Le32At(tailStart + listAt + 4)) + 4;
  }
  if (size <= 0) return 0;
  uint64_t bytesPerSecond = format.AvgBytesPerSec;
  if (bytesPerSecond == 0) {
    bytesPerSecond =
        static_cast<uint64_t>(format.SamplesPerSec) * format.Channels * (format.BitsPerSample / 8);
  }
  return bytesPerSecond ? static_cast<double>(size) / static_cast<double>(bytesPerSecond) : 0;
}

// The source as the audio copy reads it: the file the metadata readers opened, read at offsets.
class AudioSource {
 public:
  explicit AudioSource(const SourceFile& file) : file_(file) {}
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  bool open() const { return file_.open(); }
  uint64_t size() const { return file_.size(); }
  // The bytes when the metadata readers' windows already hold them (all of a small file).
  std::optional<std::string_view> Held(uint64_t offset, uint64_t n) const { return file_.Held(offset, n); }
#ifdef AIRFOLDEX_POSIX_TIMES
  int fd() const { return file_.descriptor(); }
#endif

  // Exactly n bytes from offset into buffer; false when the file ends or cannot be read first.
  bool ReadAt(uint64_t offset, char* buffer, std::size_t n) {
    while (n > 0) {
      const std::size_t got = file_.ReadInto(offset, buffer, n);
      if (got == 0) return false;
      buffer += got;
      offset += got;
      n -= got;
    }
    return true;
  }

 private:
  const SourceFile& file_;
};

// A destination file under construction: a temporary name in the destination folder, removed
// unless committed.
class TempOutput {
 public:
  explicit TempOutput(const fs::path& dest) {
    // A short fixed name, so that destination names near the file-system limit still fit.
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
      path_ = TemporaryPathFor(dest, attempt);
      file_ = CreateNewFile(path_);
    }
    created_ = file_ != nullptr;
    // A buffer of our own: the stream then never asks the system how large its blocks are.
    if (file_) std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  }
  ~TempOutput() {
    Close();
    if (created_ && !committed_) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  std::FILE* file() { return file_; }
  const fs::path& path() const { return path_; }

  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    if (ok) written_ += bytes.size();
    return ok;
  }
  uint64_t written() const { return written_; }
  // Bytes that went into the file past the stream (a copy by the kernel).
  void Count(uint64_t n) { written_ += n; }
  bool Close() {
    if (!file_) return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }
  void Commit() { committed_ = true; }

 private:
  fs::path path_;
  std::array<char, 16 * 1024> buffer_;  // not zero-filled: the stream writes out only what it put there
  std::FILE* file_ = nullptr;
  uint64_t written_ = 0;
  bool created_ = false;
  bool committed_ = false;
};

WriteResult Fail(std::string text) { return WriteResult{false, std::move(text), false}; }

// A failure of the destination (its folder, the disk): says what the system reported.
WriteResult DestinationFail(const std::string& what, int error) {
  return WriteResult{false, what + ": " + (error != 0 ? std::strerror(error) : "unknown error"), true};
}

// Errors of a copy that belong to the destination rather than to the source.
[[maybe_unused]] bool IsDestinationError(int error) {
  return error == ENOSPC ||
#ifdef EDQUOT
         error == EDQUOT ||
#endif
         error == EFBIG || error == EROFS || error == EACCES || error == EPERM;
}

enum class Copied { kAll, kSourceEnded, kSourceError, kDestinationError };

// Copies `length` bytes of the source from `offset` to the end of the destination. Bytes the
// readers' windows already hold (a small file was read whole for its searches) are written from
// there: the kernel need not read them a second time. Else the kernel copies them itself where it
// can (copy_file_range, what cp does: no pass through this program's memory); where it refuses
// (another file system, an old kernel) large blocks are read and written. `error` receives the
// system's error number of a failure.
Copied CopyRange(AudioSource& source, uint64_t offset, uint64_t length, TempOutput& out, std::string& buffer,
                 const std::function<void(uint64_t)>& copied, int& error) {
  error = 0;
  if (const auto held = source.Held(offset, length)) {
    errno = 0;
    if (!out.Write(*held)) {
      error = errno;
      return Copied::kDestinationError;
    }
    if (copied) copied(length);
    return Copied::kAll;
  }
  uint64_t done = 0;
#if defined(__linux__)
  if (std::fflush(out.file()) != 0) {
    error = errno;
    return Copied::kDestinationError;
  }
  const int dst = fileno(out.file());
  bool kernel = true;
  while (done < length && kernel) {
    loff_t in = static_cast<loff_t>(offset + done);
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(length - done, kKernelCopyBlock));
    const ssize_t got = copy_file_range(source.fd(), &in, dst, nullptr, want, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                    errno == EBADF || errno == ETXTBSY)) {
      kernel = false;
      break;
    }
    if (got < 0) {
      error = errno;
      return IsDestinationError(error) ? Copied::kDestinationError : Copied::kSourceError;
    }
    if (got == 0) return Copied::kSourceEnded;
    done += static_cast<uint64_t>(got);
    out.Count(static_cast<uint64_t>(got));
    if (copied) copied(done);
  }
  // What follows goes through the stream again, at the file's end.
  if (fseeko(out.file(), static_cast<off_t>(out.written()), SEEK_SET) != 0) {
    error = errno;
    return Copied::kDestinationError;
  }
#endif
  while (done < length) {
    // The buffer is made only when it is needed: the kernel's copy needs none.
    if (buffer.size() < std::min<uint64_t>(kCopyBlock, length - done)) {
      buffer.resize(static_cast<std::size_t>(std::min<uint64_t>(kCopyBlock, length - done)));
    }
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), length - done));
    if (!source.ReadAt(offset + done, buffer.data(), want)) return Copied::kSourceEnded;
    errno = 0;
    if (!out.Write(std::string_view(buffer.data(), want))) {
      error = errno;
      return Copied::kDestinationError;
    }
    done += want;
    if (copied) copied(done);
  }
  return Copied::kAll;
}

// The container's own chunks and padding: never carried over as they stand.
}  // namespace

bool IsContainerChunk(const ChunkInfo& c) {
  static constexpr std::string_view kContainer[] = {"fmt ", "data", "fact", "JUNK", "PAD ", "FLLR"};
  for (const auto id : kContainer) {
    if (EqualsNoCase(c.id, id)) return true;  // "DATA" and "junk" too
  }
  return false;
}

std::vector<ChunkInfo> WalkChunks(const SourceFile& file, bool* wellFormed, Diagnostics* diag) {
  if (!file.open()) {
    if (wellFormed) *wellFormed = false;
    return {};
  }
  return Walk(file, wellFormed, diag);
}

bool IdentifyWav(const SourceFile& file, WaveFormat& format, WavLayout& layout, Diagnostics* diag) {
  format = WaveFormat{};
  layout = WavLayout{};
  if (!file.open()) {
    Note(diag, "open-failed", "", 0, "the file cannot be opened for reading");
    return false;
  }
  if (file.size() < 12) {
    Note(diag, "too-short", "", 0, "the file is too short for a RIFF header");
    return false;
  }
  const std::string header = file.Read(0, 12);
  std::copy_n(header.data(), 12, layout.RiffHeader.begin());
  if (!IsRiffWave(header)) {
    Note(diag, "not-riff", "", 0, "the file does not start with a RIFF WAVE header");
  }
  layout.Chunks = Walk(file, &layout.ChunkListWellFormed, diag);
  NoteLeadingChunk(file, layout);

  bool found = false;
  if (layout.ChunkListWellFormed) {
    // A sound chunk list says where everything is; text elsewhere in the file is not a chunk.
    found = IdentifyFromChunks(file, format, layout, diag);
    if (!found)
      Note(diag, "no-fmt-or-data", "", 0, "the chunk list has no usable fmt chunk or no data chunk");
  } else {
    // The chunks before the damage are still trustworthy when they hold both.
    found = IdentifyFromChunks(file, format, layout, diag);
    if (!found) {
      WavLayout fresh;
      fresh.RiffHeader = layout.RiffHeader;
      fresh.Chunks = std::move(layout.Chunks);
      fresh.PrefixOffset = layout.PrefixOffset;
      fresh.JunkFirst = layout.JunkFirst;
      layout = std::move(fresh);
      format = WaveFormat{};
      found = IdentifyFromLayoutRules(file, format, layout, diag);
    }
  }
  if (!found) {
    format = WaveFormat{};
    layout.FmtFound = false;
    return false;
  }
  // Linear audio whose size was never filled in runs to what follows it in whole frames: a stray
  // byte at the end of the file is no part of a sample.
  const bool linear = format.FormatTag == 1 || format.FormatTag == 3 || format.FormatTag == 0xFFFE;
  if ((layout.DataSize == 0 || layout.DataSize == 0xFFFFFFFFu) && linear && format.BlockAlign > 1) {
    layout.AudioBytes -= layout.AudioBytes % format.BlockAlign;
  }
  // Audio that is not plain PCM needs its fact chunk (the number of samples) in the destination.
  for (const auto& c : layout.Chunks) {
    if (c.id == "fact" && !c.clamped && c.size <= kMaxFactBody) {
      layout.FactBody = file.Read(c.offset + 8, c.size);
      break;
    }
  }
  return true;
}

std::vector<ChunkInfo> OtherChunks(const WavLayout& layout, std::string_view written) {
  // The kinds of chunk the target writes: their ids, and the list type of a LIST.
  std::vector<std::string> writtenKinds;
  for (std::size_t at = 0; at + 8 <= written.size();) {
    const std::string id(written.substr(at, 4));
    const uint32_t size = bytes::le32(written.data() + at + 4);
    writtenKinds.push_back(id == "LIST" && size >= 4 && written.size() - at >= 12
                               ? id + std::string(written.substr(at + 8, 4))
                               : id);
    if (size > written.size() - at - 8) break;
    at += 8 + size + (size & 1);
  }
  const auto writtenByTarget = [&](const ChunkInfo& c) {
    const std::string kind = c.id == "LIST" ? c.id + c.listType : c.id;
    return std::find(writtenKinds.begin(), writtenKinds.end(), kind) != writtenKinds.end();
  };
  std::vector<ChunkInfo> out;
  for (const auto& c : layout.Chunks) {
    if (!c.clamped && !IsContainerChunk(c) && !writtenByTarget(c)) out.push_back(c);
  }
  return out;
}

bool ScanJunkLayout(const SourceFile& file, WaveFormat& format, WavLayout& layout) {
  format = WaveFormat{};
  layout.FmtFound = false;
  layout.FmtBody.clear();
  layout.DataOffset = 0;
  layout.DataSize = 0;
  layout.AudioBytes = 0;
  if (!file.open()) return false;
  const bool found = ScanJunk(file, format, layout, nullptr);
  if (!found) format = WaveFormat{};
  return found;
}

WriteResult WriteDestinationWav(const fs::path& source, const fs::path& dest, const WaveFormat& format,
                                const WavLayout& layout, const TargetChunks& chunks,
                                const CopyProgress& progress, const WriteOptions& options) {
  return WriteDestinationWav(SourceFile(source), dest, format, layout, chunks, progress, options);
}

WriteResult WriteDestinationWav(const SourceFile& sourceFile, const fs::path& dest, const WaveFormat& format,
                                const WavLayout& layout, const TargetChunks& chunks,
                                const CopyProgress& progress, const WriteOptions& options) {
  std::error_code ec;
  const fs::path& source = sourceFile.path();
  // The audio comes from the file the metadata was read from, even if its name changed hands since.
  AudioSource src(sourceFile);
  const uint64_t sourceSize = src.size();
  if (!src.open()) return Fail("cannot open the source file " + source.string());
  if (sourceFile.IsSameFile(dest)) return Fail("the destination is the source file");
  if (sourceSize == 0) return Fail("the source file is empty: " + source.string());
  if (layout.DataOffset > sourceSize || sourceSize - layout.DataOffset < 8) {
    return Fail("the source file has no data chunk header at the identified offset");
  }
  const uint64_t audioStart = layout.DataOffset + 8;
  const uint64_t audioBytes = std::min(layout.AudioBytes, sourceSize - audioStart);

  // The fmt chunk: plain PCM in its 16-byte form, every other format as stored.
  bytes::Writer head;
  head.raw("RIFF");
  const std::size_t riffSizeAt = head.size();
  head.le32(0);
  head.raw("WAVE");
  const auto fmt = head.BeginChunk("fmt ");
  const std::string& body = layout.FmtBody;
  const bool plainPcm = format.FormatTag == 1 && (body.size() == 16 || body.size() == 18);
  if (body.size() < 16 || plainPcm) {
    head.le16(format.FormatTag);
    head.le16(format.Channels);
    head.le32(format.SamplesPerSec);
    head.le32(format.AvgBytesPerSec);
    head.le16(format.BlockAlign);
    head.le16(format.BitsPerSample);
  } else {
    head.raw(body);
  }
  head.EndChunk(fmt);
  if (format.FormatTag != 1 && !layout.FactBody.empty()) {
    const auto fact = head.BeginChunk("fact");
    head.raw(layout.FactBody);
    head.EndChunk(fact);
  }
  head.raw(chunks.before);
  const uint64_t audioPad = audioBytes & 1u;
  // Chunks kept from the source follow everything the target writes, each with its pad byte.
  uint64_t keptBytes = 0;
  for (const auto& c : chunks.keptFromSource) {
    if (c.clamped || c.offset > sourceSize || sourceSize - c.offset - 8 < c.size) {
      return Fail("a chunk to keep runs past the end of the source");
    }
    keptBytes += 8 + static_cast<uint64_t>(c.size) + (c.size & 1u);
  }
  // A kept chunk starts on an even offset whatever the target wrote before it (an av10 chunk of
  // odd size comes without its pad byte).
  const uint64_t beforeKept = head.size() + 8 + audioBytes + audioPad + chunks.after.size();
  const uint64_t keptPad = !chunks.keptFromSource.empty() && (beforeKept & 1u) ? 1 : 0;
  const uint64_t total = beforeKept + keptPad + keptBytes;
  if (total - 8 > std::numeric_limits<uint32_t>::max()) {
    return Fail("the destination would exceed the 4 GiB limit of a RIFF file");
  }
  head.PatchLe32(riffSizeAt, static_cast<uint32_t>(total - 8));
  head.raw("data");
  head.le32(static_cast<uint32_t>(audioBytes));

  errno = 0;
  TempOutput out(dest);
  const std::string folder = dest.parent_path().empty() ? std::string(".") : dest.parent_path().string();
  if (!out.file()) return DestinationFail("cannot create a file in " + folder, errno);
  const auto writeFailed = [&] { return DestinationFail("cannot write into " + folder, errno); };
  if (!out.Write(head.data())) return writeFailed();

  std::string buffer;
  const auto copy = [&](uint64_t from, uint64_t length, const std::function<void(uint64_t)>& copied) {
    int error = 0;
    switch (CopyRange(src, from, length, out, buffer, copied, error)) {
      case Copied::kAll:
        return WriteResult{true, {}, false};
      case Copied::kSourceEnded:
        return Fail("the source file ended early while copying");
      case Copied::kSourceError:
        return Fail(std::string("the source file could not be read: ") + std::strerror(error));
      case Copied::kDestinationError:
        break;
    }
    return DestinationFail("cannot write into " + folder, error);
  };
  const WriteResult audio = copy(audioStart, audioBytes, [&](uint64_t done) {
    if (progress) progress(done, audioBytes);
  });
  if (!audio.ok) return audio;
  if (audioPad && !out.Write(std::string_view("\0", 1))) return writeFailed();
  if (!out.Write(chunks.after)) return writeFailed();
  if (keptPad && !out.Write(std::string_view("\0", 1))) return writeFailed();
  for (const auto& c : chunks.keptFromSource) {
    const WriteResult kept = copy(c.offset, 8 + static_cast<uint64_t>(c.size), {});
    if (!kept.ok) return kept;
    if ((c.size & 1u) && !out.Write(std::string_view("\0", 1))) return writeFailed();
  }
  if (std::fflush(out.file()) != 0) return writeFailed();
  if (out.written() != total) {
    return Fail("the destination length does not match what was written");
  }
  // The source's modification time as both times of the copy, when the person keeps them; else
  // the time of writing. Closing the file afterwards leaves its times alone.
  const auto timesFailed = [&] { return DestinationFail("cannot set the file times in " + folder, errno); };
#ifdef AIRFOLDEX_POSIX_TIMES
  const SourceFile& timesOf = options.timesOf ? *options.timesOf : sourceFile;
  if (options.keepSourceTimes) {
    const struct timespec times[2] = {timesOf.modified(), timesOf.modified()};
    if (futimens(fileno(out.file()), times) != 0) return timesFailed();
  }
  if (!out.Close()) return writeFailed();
#else
  errno = 0;
  if (!FlushBeforeRename(out.file())) return writeFailed();
  if (!out.Close()) return writeFailed();
  if (options.keepSourceTimes) {
    const auto when = SourceFileTime(options.timesOf ? options.timesOf->path() : source);
    if (!when || !StampFileTimes(out.path(), *when)) return timesFailed();
  }
#endif
  fs::rename(out.path(), dest, ec);
  if (ec) {
    // A name the file system refuses (too long, characters it cannot hold) is this item's problem;
    // the folder itself is fine.
    const bool name = ec == std::errc::filename_too_long || ec == std::errc::illegal_byte_sequence ||
                      ec == std::errc::invalid_argument;
    return WriteResult{false, "cannot rename into " + PathUtf8(dest) + ": " + ec.message(), !name};
  }
  out.Commit();
  return WriteResult{true, {}, false, total};
}

double ProbeWavDuration(const SourceFile& file) {
  if (!file.open() || file.size() == 0) return 0;
  double seconds = 0;
  WaveFormat format;
  WavLayout layout;
  if (IdentifyWav(file, format, layout) && format.AvgBytesPerSec != 0) {
    seconds = static_cast<double>(layout.AudioBytes) / format.AvgBytesPerSec;
  } else {
    seconds = ProbeBySearch(file);
  }
  return std::nearbyint(seconds * 100.0) / 100.0;
}

std::optional<std::chrono::system_clock::time_point> SourceFileTime(const fs::path& path) {
  return FileModifiedTime(path);
}

WrittenFilesFlush::WrittenFilesFlush(const fs::path& folder) {
#if defined(__linux__)
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#else
  (void)folder;
#endif
}

WrittenFilesFlush::~WrittenFilesFlush() {
#if defined(__linux__)
  if (fd_ >= 0) close(fd_);
#endif
}

std::string WrittenFilesFlush::Flush() {
#if defined(__linux__)
  if (fd_ < 0) return {};
  // Not strerror: the write-behind flushes on a thread of its own.
  return syncfs(fd_) == 0 ? std::string() : std::generic_category().message(errno);
#else
  return {};
#endif
}

int RemoveStaleTemporaries(const fs::path& folder, fs::file_time_type olderThan) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names of our own pattern: ".afx-" and 16 hex digits, ".tmp".
    if (name.size() != 25 || name.rfind(".afx-", 0) != 0 || name.substr(21) != ".tmp") continue;
    if (name.find_first_not_of("0123456789abcdef", 5) != 21) continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || it->last_write_time(fileEc) >= olderThan || fileEc) continue;
    if (RemoveUnlessInUse(it->path())) ++removed;
  }
  return removed;
}

bool StampFileTimes(const fs::path& path, std::chrono::system_clock::time_point when) {
  std::error_code ec;
  return fs::exists(path, ec) && SetFileTimes(path, when);
}

}  // namespace airfoldex

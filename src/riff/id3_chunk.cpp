#include "riff/id3_chunk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "model/ascii_text.h"
#include "model/cart_record.h"
#include "model/text_codec.h"
#include "riff/bytes.h"

namespace airfoldex {

namespace {

// A tag is read no further than this: pictures may come first, but never this many.
constexpr uint64_t kMaxTagBytes = 16u << 20;
constexpr uint64_t kSearchWindow = 8192;

struct FrameEntry {
  std::string_view frame;
  std::string_view entry;
};

constexpr std::array<FrameEntry, 25> kFrameTable{{
    {"IART", "IART"}, {"TPE1", "IART"}, {"TPE2", "IART"}, {"INAM", "INAM"}, {"TREF", "TREF"},
    {"TTTL", "TTTL"}, {"TIT2", "TTTL"}, {"IPUB", "IPUB"}, {"TXXX", "IPUB"}, {"ICOM", "ICOM"},
    {"TALB", "ICOM"}, {"ISRF", "ISRF"}, {"TINT", "TINT"}, {"TTIM", "TTIM"}, {"TLEN", "TTIM"},
    {"TEND", "TEND"}, {"IYER", "IYER"}, {"TYER", "IYER"}, {"TDRC", "IYER"},  // ID3v2.4 keeps the year here
    {"IMED", "IMED"}, {"ICMT", "ICMT"}, {"TCON", "ICMT"}, {"BEND", "BEND"}, {"ISBJ", "ISBJ"},
    {"TSRC", "ISRC"},
}};

// The ID3v2.2 names of the frames the table knows.
constexpr std::array<FrameEntry, 9> kV22Names{{{"TT2", "TIT2"},
                                               {"TP1", "TPE1"},
                                               {"TP2", "TPE2"},
                                               {"TAL", "TALB"},
                                               {"TCO", "TCON"},
                                               {"TYE", "TYER"},
                                               {"TRC", "TSRC"},
                                               {"TLE", "TLEN"},
                                               {"TXX", "TXXX"}}};

void Note(Diagnostics* diag, std::string code, uint64_t at, std::string text) {
  if (diag) diag->push_back(Diagnostic{std::move(code), "id3 ", at, std::move(text)});
}

uint32_t Syncsafe(std::string_view b) {
  return (static_cast<uint32_t>(b[0] & 0x7F) << 21) | (static_cast<uint32_t>(b[1] & 0x7F) << 14) |
         (static_cast<uint32_t>(b[2] & 0x7F) << 7) | static_cast<uint32_t>(b[3] & 0x7F);
}

uint32_t Be24(std::string_view b) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[0])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[2]));
}

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
std::string Resynchronised(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    out.push_back(data[i]);
    if (data[i] == '\xFF' && i + 1 < data.size() && data[i + 1] == '\0') ++i;
  }
  return out;
}

// UTF-16 text as UTF-8; a byte-order mark decides the order, else `bigEndian`. Ends at a NUL unit.
std::string Utf16ToUtf8(std::string_view data, bool bigEndian) {
  std::size_t i = 0;
  if (data.size() >= 2) {
    if (data[0] == '\xFF' && data[1] == '\xFE') {
      bigEndian = false;
      i = 2;
    } else if (data[0] == '\xFE' && data[1] == '\xFF') {
      bigEndian = true;
      i = 2;
    }
  }
  const auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(data[at]), b = static_cast<unsigned char>(data[at + 1]);
    return static_cast<uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  for (; i + 1 < data.size(); i += 2) {
    uint32_t cp = unit(i);
    if (cp == 0) break;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < data.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// Where the first string of `data` in the encoding ends, and where the next one starts.
std::size_t NextString(std::string_view data, int encoding) {
  if (encoding == 1 || encoding == 2) {
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      if (data[i] == '\0' && data[i + 1] == '\0') return i + 2;
    }
    return data.size();
  }
  const std::size_t nul = data.find('\0');
  return nul == std::string_view::npos ? data.size() : nul + 1;
}

// The first string of a text frame's data as Windows-1252, by its encoding byte: 0 ISO-8859-1,
// 1 UTF-16 with a byte-order mark, 2 UTF-16BE, 3 UTF-8. A frame that starts with no encoding byte
// (the RIFF-named frames some writers add) is 8-bit text as it stands. A user text frame (TXXX)
// gives its value, after its description.
std::string FrameText(std::string_view data, std::string_view frameId) {
  if (data.empty()) return {};
  const int encoding = data[0] >= 0 && data[0] <= 3 ? data[0] : -1;
  if (encoding >= 0) data.remove_prefix(1);
  if (frameId == "TXXX") data.remove_prefix(NextString(data, encoding));
  switch (encoding) {
    case 1:
    case 2:
      return Utf8ToCp1252(Utf16ToUtf8(data, encoding == 2));
    case 3:
      return Utf8ToCp1252(data.substr(0, data.find('\0')));
    default:
      return std::string(data.substr(0, data.find('\0')));
  }
}

// A chunk in the 8 KiB before the last byte: "id3" in any letter case, again 8 bytes on (the tag's
// "ID3"), and the chunk's id exactly "id3 " or "ID3 ".
std::optional<uint64_t> SearchChunk(const SourceFile& file) {
  const uint64_t n = file.size();
  const uint64_t start = n > kSearchWindow + 1 ? n - kSearchWindow - 1 : 0;
  const std::string window = ToLowerAscii(file.Read(start, n > start + 1 ? n - 1 - start : 0));
  for (std::size_t at = window.find("id3"); at != std::string::npos; at = window.find("id3", at + 1)) {
    if (at + 11 > window.size() || window.compare(at + 8, 3, "id3") != 0) continue;
    const std::string id = file.Read(start + at, 4);
    if (id == "id3 " || id == "ID3 ") return start + at;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> Id3FrameEntry(std::string_view frameId) {
  const std::string id = ToUpperAscii(frameId);
  for (const auto& row : kFrameTable) {
    if (row.frame == id) return row.entry;
  }
  return std::nullopt;
}

bool ParseId3Tag(std::string_view tag, ListInfoValues& values, Diagnostics* diag) {
  if (tag.size() < 10 || !tag.starts_with("ID3")) {
    Note(diag, "id3-header", 0, "the id3 chunk holds no ID3v2 tag");
    return false;
  }
  const int major = tag[3];
  const auto flags = static_cast<unsigned char>(tag[5]);
  if (major < 2 || major > 4) {
    Note(diag, "id3-version", 0,
         "the id3 chunk holds an ID3v2." + std::to_string(major) + " tag, which is not read");
    return false;
  }
  const uint32_t declared = Syncsafe(tag.substr(6, 4));
  std::string_view stored = tag.substr(10);
  const bool truncated = stored.size() < declared;
  if (truncated) {
    Note(diag, "id3-short", 0,
         "the ID3 tag runs past the end of its chunk; its frames are read as far as they go");
  } else {
    stored = stored.substr(0, declared);
  }
  // Up to version 2.3 unsynchronisation covers the whole tag; in 2.4 each frame says so itself.
  const bool tagUnsync = (flags & 0x80) != 0;
  const std::string body = tagUnsync && major < 4 ? Resynchronised(stored) : std::string(stored);

  std::size_t pos = 0;
  if (flags & 0x40) {
    if (major == 2) {
      Note(diag, "id3-compressed", 0, "the ID3v2.2 tag is compressed and is not read");
      return false;
    }
    if (body.size() < 4) return false;
    // The extended header: its size excludes the size field in 2.3 and includes it in 2.4.
    pos = major == 3 ? 4 + static_cast<std::size_t>(bytes::be32(body.data())) : Syncsafe(body.substr(0, 4));
    if (pos > body.size()) {
      Note(diag, "id3-frame", 0, "the ID3 tag's extended header runs past its end");
      return false;
    }
  }

  const std::size_t idSize = major == 2 ? 3 : 4;
  const std::size_t headerSize = major == 2 ? 6 : 10;
  while (pos + headerSize <= body.size()) {
    if (body[pos] == '\0') return true;  // padding
    std::string id = body.substr(pos, idSize);
    if (!std::all_of(id.begin(), id.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        })) {
      Note(diag, "id3-frame", pos, "the ID3 tag holds bytes that are no frame; its frames end there");
      return false;
    }
    const std::string_view sizeBytes = std::string_view(body).substr(pos + idSize, major == 2 ? 3 : 4);
    const uint64_t size = major == 2   ? Be24(sizeBytes)
                          : major == 3 ? bytes::be32(sizeBytes.data())
                                       : Syncsafe(sizeBytes);
    const auto frameFlags = major == 2 ? 0 : static_cast<unsigned char>(body[pos + 9]);
    if (size > body.size() - pos - headerSize) {
      Note(diag, "id3-frame", pos, "the ID3 frame " + id + " runs past the end of its tag");
      return false;
    }
    std::string_view data = std::string_view(body).substr(pos + headerSize, size);
    pos += headerSize + size;

    if (major == 2) {
      for (const auto& row : kV22Names) {
        if (row.frame == id) id = std::string(row.entry);
      }
    }
    const auto entry = Id3FrameEntry(id);
    if (!entry) continue;

    // The frame's own format: a group byte, compression, encryption, unsynchronisation and a data
    // length before the data.
    bool compressed = false;
    bool unsync = false;
    std::size_t skip = 0;
    if (major == 3) {
      compressed = (frameFlags & 0xC0) != 0;
      if (frameFlags & 0x20) skip += 1;
    } else if (major == 4) {
      compressed = (frameFlags & 0x0C) != 0;
      unsync = tagUnsync || (frameFlags & 0x02) != 0;
      if (frameFlags & 0x40) skip += 1;
      if (frameFlags & 0x01) skip += 4;
    }
    if (compressed || skip > data.size()) {
      Note(diag, "id3-frame-skipped", pos,
           "the ID3 frame " + id + " is compressed or encrypted and was skipped");
      continue;
    }
    data.remove_prefix(skip);
    const std::string plain = unsync ? Resynchronised(data) : std::string(data);
    std::string text = CleanText(FrameText(plain, ToUpperAscii(id)));
    if (*entry == "IYER") text = CleanText(text.substr(0, 4));  // the year of a date
    values.Set(*entry, std::move(text));
  }
  return !truncated;
}

bool ReadId3Chunk(const SourceFile& file, const std::vector<ChunkInfo>& walkedChunks, ListInfoValues& values,
                  Diagnostics* diag) {
  values.Clear();
  if (!file.open()) return false;
  std::optional<uint64_t> at;
  for (const auto& chunk : walkedChunks) {
    if (chunk.id == "id3 " || chunk.id == "ID3 ") {
      at = chunk.offset;
      break;
    }
  }
  if (!at) at = SearchChunk(file);
  if (!at) return false;
  uint64_t size = file.Le32At(*at + 4);
  if (size > kMaxTagBytes) {
    Note(diag, "id3-large", *at, "the id3 chunk is read no further than its first 16 MiB");
    size = kMaxTagBytes;
  }
  return ParseId3Tag(file.Read(*at + 8, size), values, diag);
}

}  // namespace airfoldex

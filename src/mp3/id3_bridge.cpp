#include "mp3/id3_bridge.h"

#include <tagwell/tagwell.h>

#include <algorithm>
#include <cstdint>

#include "model/cart_record.h"
#include "model/platform.h"
#include "model/text_codec.h"

namespace airfoldex {

namespace {

constexpr std::size_t kTxxxScanSpan = 1024;

std::string Right(std::string_view text, std::size_t n) {
  return std::string(text.substr(text.size() > n ? text.size() - n : 0));
}

}  // namespace

std::string YearOf(std::string_view text) {
  const std::string year = CleanText(text);
  const std::size_t digits = std::min(year.find_first_not_of("0123456789"), year.size());
  if (digits == year.size()) return year;
  // A recording time ("2005-03-01", "2005 remaster") gives its leading year.
  if (digits >= 4) return year.substr(0, 4);
  return {};
}

std::string StripUtf16Marker(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\x01\xFF\xFE") text.remove_prefix(3);
  return CleanText(text);
}

void ScanTxxxFrames(std::string_view head, Id3SourceValues& values) {
  // Each frame's text runs to the next "TXXX"; the last one's to the end its header gives.
  std::size_t frame = head.find("TXXX");
  std::size_t segmentStart = frame + 4;
  std::size_t searchFrom = frame + 3;
  while (frame != std::string_view::npos && segmentStart < head.size()) {
    const std::size_t next = head.find("TXXX", searchFrom);
    std::size_t end = next;
    if (next == std::string_view::npos) {
      if (frame + 8 > head.size()) break;
      uint32_t size = 0;
      for (std::size_t i = 4; i < 8; ++i) size = (size << 8) | static_cast<unsigned char>(head[frame + i]);
      end = std::min<std::size_t>(head.size(), frame + 10 + size);
    }
    std::string_view segment = head.substr(segmentStart, end > segmentStart ? end - segmentStart : 0);
    // Taggers end the value with a NUL: the value's last characters come before it.
    while (!segment.empty() && segment.back() == '\0') segment.remove_suffix(1);
    const auto has = [&](std::string_view keyword) {
      return segment.find(keyword) != std::string_view::npos;
    };
    if (has("TLEN")) {
      // the length frame: nothing to keep
    } else if (has("Sec Tone")) {
      values.SecTone = Cp1252ToUtf8(CleanText(Right(segment, 5)));
    } else if (has("Intro")) {
      values.Intro = Cp1252ToUtf8(CleanText(Right(segment, 5)));
    } else if (has("No fade")) {
      values.Fade = !segment.empty() && segment.back() == '1' ? "F" : "C";
    } else if (has("Category")) {
      values.Category = Cp1252ToUtf8(CleanText(Right(segment, 6)));
    } else {
      break;
    }
    if (next == std::string_view::npos) break;
    frame = next;
    segmentStart = next + 7;
    searchFrom = next + 6;
  }
}

Id3SourceValues ReadMp3Id3Values(const SourceFile& mp3) {
  Id3SourceValues v;
  tagwell::cMP3Tags tags;
  tags.Init();
  const std::string path = PathUtf8(mp3.path());
  tags.cID3v1()->setMP3File(path);
  tags.cID3v2()->setMP3File(path);
  if (const tagwell::cMP3ID3v2* t = tags.cID3v2(); t->HasID3v2Tag()) {
    v.Title = StripUtf16Marker(t->Title());
    v.Artist = StripUtf16Marker(t->Artist());
    v.Year = YearOf(t->Year());
    const int genre = t->Genre();
    if (genre == 0) {
      v.GenreText = "[none]";
    } else if (!t->GenreName(genre).empty()) {
      v.GenreText = t->GenreName(genre);
    } else {
      // A genre written as text ("Rock", "Talk Radio") has no number: the text is the genre.
      v.GenreText = CleanText(t->OtherGenreName());
    }
  } else if (const tagwell::cMP3ID3v1* t1 = tags.cID3v1(); t1->HasID3v1Tag()) {
    v.Title = t1->Title();
    v.Artist = t1->Artist();
    v.Year = YearOf(t1->Year());
    // 255 is version 1's "no genre".
    v.GenreText = t1->Genre() == 0 ? "[none]" : t1->Genre() == 255 ? "" : std::to_string(t1->Genre());
  }
  tags.DeInit();

  ScanTxxxFrames(mp3.Read(0, kTxxxScanSpan), v);
  return v;
}

}  // namespace airfoldex

/*
 * Reads and builds the av10 chunk, whose body is a zero byte, a count byte, then records of key,
 * NUL, 0x04, value, NUL. FindAv10 looks for the chunk near the end of the source and passes its
 * bytes to ParseAv10. ParseAv10 cuts the bytes into key and value tokens with TakeToken and stores
 * them in Av10Values, one slot per entry of kAv10Keys. ApplyAv10Values lays them over a record the
 * caller has built. BuildAv10Chunk writes all twelve records back from a record and throws when
 * they exceed the one-byte count.
 */
#include "riff/av10.h"

#include <algorithm>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/text_codec.h"
#include "riff/bytes.h"

namespace airfoldex {

namespace {

constexpr char kKeyEnd = '\x04';
constexpr uint64_t kSearchSpan = 512;

// The match is exact and case-sensitive; the index picks the key's slot in values_.
std::optional<std::size_t> KeyIndex(std::string_view key) {
  for (std::size_t i = 0; i < kAv10Keys.size(); ++i) {
    if (kAv10Keys[i] == key) return i;
  }
  return std::nullopt;
}

void Note(Diagnostics* diag, std::string code, uint64_t at, std::string text) {
  if (diag) diag->push_back(Diagnostic{std::move(code), "av10", at, std::move(text)});
}

// The text up to and including the first `terminator` (or all of it), taken off the front of
// `rest`; returned without NULs and 0x04 bytes and without leading and trailing spaces.
// `terminated` tells whether the terminator was there.
std::string TakeToken(std::string_view& rest, char terminator, bool* terminated = nullptr) {
  const std::size_t end = rest.find(terminator);
  // A non-empty rest always loses at least one byte, which is what lets the loop in ParseAv10 end.
  const std::size_t n = end == std::string_view::npos ? rest.size() : end + 1;
  if (terminated) *terminated = end != std::string_view::npos;
  std::string token;
  // From "CI\0\x04Bob \0", the key token is "CI"; the value token that follows is "Bob", trimmed.
  for (char c : rest.substr(0, n)) {
    if (c != '\0' && c != kKeyEnd) token.push_back(c);
  }
  rest.remove_prefix(n);
  const std::size_t first = token.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return token.substr(first, token.find_last_not_of(' ') - first + 1);
}

// An intro the timer can take: seconds ("8", "8.5") or minutes and seconds ("1:15").
bool IsTimeText(std::string_view text) {
  // Only the characters are checked: digits, dots and colons, with at least one digit.
  return !text.empty() && text.find_first_of("0123456789") != std::string_view::npos &&
         text.find_first_not_of("0123456789.:") == std::string_view::npos;
}

uint32_t DataSize32(uint64_t audioBytes) {
  // A length over 32 bits is clamped, so 5 GiB of audio gives 4294967295.
  return static_cast<uint32_t>(std::min<uint64_t>(audioBytes, UINT32_MAX));
}

}  // namespace

const std::string& Av10Values::Get(std::string_view key) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  const auto index = KeyIndex(key);
  return index ? values_[*index] : kEmpty;
}

void Av10Values::Set(std::string_view key, std::string value) {
  if (const auto index = KeyIndex(key)) values_[*index] = std::move(value);
}

Av10Values ParseAv10(std::string_view chunk, Diagnostics* diag) {
  Av10Values values;
  bytes::Cursor c(chunk);
  c.skip(4);
  // The layout is id, 32-bit size, zero byte, count byte, then records from offset 10. The size is
  // read as signed, so a value of 2 or less declares no records.
  const int64_t size = c.le32s();
  // The size counts the zero byte and the count byte before the records.
  const uint64_t declared = size > 2 ? static_cast<uint64_t>(size - 2) : 0;
  std::string_view rest = chunk.size() > 10 ? chunk.substr(10) : std::string_view();
  if (rest.size() < declared) {
    Note(diag, "av10-short", 0,
         "the av10 chunk runs past the end of the file; its records are read as far as they go");
  }
  rest = rest.substr(0, std::min<uint64_t>(rest.size(), declared));
  while (!rest.empty()) {
    bool marked = false;
    // With no 0x04 left, the token takes all the rest and the loop ends. This is how the closing
    // NUL written by BuildAv10Chunk is consumed, as an empty, unmarked key.
    const std::string key = TakeToken(rest, kKeyEnd, &marked);
    if (KeyIndex(key)) {
      values.Set(key, TakeToken(rest, '\0'));
    } else if (marked) {
      // A record of a key this system does not know: its value is skipped with it.
      TakeToken(rest, '\0');
      Note(diag, "av10-key", 0, "the av10 record \"" + Cp1252ToUtf8(key) + "\" is not known and was skipped");
    }
  }
  return values;
}

std::optional<Av10Values> FindAv10(const SourceFile& file, Diagnostics* diag) {
  if (!file.open()) return std::nullopt;
  const uint64_t n = file.size();
  const uint64_t start = n > kSearchSpan ? n - kSearchSpan : 0;
  const std::string tail = file.Read(start, n - start);
  for (std::size_t at = bytes::FindId(tail, "av10", 0, true); at != std::string_view::npos;
       at = bytes::FindId(tail, "av10", at + 1, true)) {
    // Candidates whose size runs past the file, such as the id's bytes appearing by chance in
    // audio, are skipped.
    const uint64_t size = file.Le32At(start + at + 4);
    // For n = 2000, start is 1488; an id at 300 with size 200 ends at 1996, which fits.
    if (start + at + 8 + size <= n) return ParseAv10(file.Read(start + at, 8 + size), diag);
    Note(diag, "av10-size", start + at,
         "an av10 text whose size runs past the end of the file was passed over");
  }
  return std::nullopt;
}

void ApplyAv10Values(const Av10Values& values, CartRecord& record, const WaveFormat& format,
                     uint64_t audioBytes) {
  // CI is the artist, D the title, CL the classification, C the category, N the cut number and CO
  // the producer.
  SetFixedText(record.Artist, values.Get("CI"));
  SetFixedText(record.Title, values.Get("D"));
  SetFixedText(record.Classification, values.Get("CL"));
  SetFixedText(record.Category, values.Get("C"));
  SetFixedText(record.CutID, values.Get("N"));
  SetFixedText(record.ProducerAppID, values.Get("CO"));

  // The intro is written in seconds; an intro the chunk does not give leaves the record's timer.
  const std::string& intro = values.Get("IN");
  if (IsTimeText(intro)) SetTimer(record, format, "INT ", intro, false);

  const std::string& ending = values.Get("Q");
  // The intro goes in as given even when it set no timer. Q "Fade" with intro "8" gives
  // ":8/<length>/F", and an empty Q leaves nothing after the last slash.
  SetFixedText(record.UserDef, ":" + intro + "/" + AudioLengthText(DataSize32(audioBytes), format, false) +
                                   "/" + ending.substr(0, 1));
}

std::string BuildAv10Chunk(const CartRecord& record, const WaveFormat& format, TimerReadRules rules) {
  // The intro is read from the "INTS" timer when the first post timer has that id in any case,
  // else from "INT ".
  const std::string introId = ToLowerAscii(record.PostTimers[0].Id.view()) == "ints" ? "INTS" : "INT ";
  struct Text {
    const char* what;
    std::string value;
  };
  const Text texts[] = {{"category", CleanText(record.Category)},
                        {"artist", CleanText(record.Artist)},
                        {"classification", CleanText(record.Classification)},
                        {"title", CleanText(record.Title)},
                        {"cut number", CleanText(record.CutID)}};
  // This order must match kAv10Keys, because the loop below pairs them by index.
  const std::string values[] = {"0,0",
                                "0,0",
                                texts[0].value,
                                texts[1].value,
                                texts[2].value,
                                "",
                                texts[3].value,
                                "00000",
                                NumberText(GetTimerSeconds(record, format, introId, rules)),
                                texts[4].value,
                                CleanText(record.UserDef).find('F') != std::string::npos ? "Fade" : "Cold",
                                "1b1113"};
  std::string records;
  for (std::size_t i = 0; i < kAv10Keys.size(); ++i) {
    records.append(kAv10Keys[i]);
    records.push_back('\0');
    records.push_back(kKeyEnd);
    records.append(values[i]);
    records.push_back('\0');
  }
  // The closing NUL is counted in the records' size and so in the count byte.
  records.push_back('\0');

  // The count byte holds the number of bytes after it.
  if (records.size() > 255) {
    const Text& longest =
        *std::max_element(std::begin(texts), std::end(texts),
                          [](const Text& a, const Text& b) { return a.value.size() < b.value.size(); });
    throw ProcessError(errnum::kOverflow, "The av10 chunk cannot hold the " + std::string(longest.what) +
                                              " \"" + Cp1252ToUtf8(longest.value) +
                                              "\": its records come to " + std::to_string(records.size()) +
                                              " bytes, and it holds 255.");
  }
  bytes::Writer w;
  w.raw("av10");
  // Adds the zero byte and the count byte, which ParseAv10 takes off again.
  w.le32(static_cast<uint32_t>(records.size() + 2));
  w.raw(std::string(1, '\0'));
  w.raw(std::string(1, static_cast<char>(records.size())));
  w.raw(records);
  return w.data();
}

}  // namespace airfoldex

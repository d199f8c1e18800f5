/*
 * Reads, and never writes, an APE tag at or near the end of a source file. ReadApeTag first tries
 * a footer in the file's last 32 bytes, then searches further back for a preamble. TagAt turns a
 * 32-byte header or footer into where the items lie and how many there are. ReadTag reads those
 * bytes, capped, and hands them to ParseApeItems. ValuesOf then picks the text items by key and
 * decides whether the tag counts at all.
 */
#include "riff/ape.h"

#include <algorithm>
#include <cmath>

#include "model/ascii_text.h"
#include "model/cart_record.h"
#include "model/text_codec.h"
#include "model/time_text.h"
#include "riff/bytes.h"

namespace airfoldex {

namespace {

constexpr std::string_view kPreamble = "APETAGEX";
constexpr uint64_t kFooterSize = 32;
constexpr uint64_t kSearchWindow = 8192;
// In the flags of the 32-byte record, bit 29 set means a header, which precedes the items; clear
// means a footer, which follows them.
constexpr uint32_t kIsHeader = 1u << 29;
// Bits 1 and 2 of an item's flags give its type; only type 0 (text) is matched by Find.
constexpr uint32_t kItemTypeMask = 6;
// A tag is read no further than this: the texts come long before any picture would end.
constexpr uint64_t kMaxTagBytes = 16u << 20;

void Note(Diagnostics* diag, std::string code, uint64_t at, std::string text) {
  if (diag) diag->push_back(Diagnostic{std::move(code), "APETAGEX", at, std::move(text)});
}

// Where a tag's items lie in the file, found from its header or footer.
struct TagPlace {
  uint64_t itemsAt = 0;
  uint64_t itemsSize = 0;
  uint32_t count = 0;
};

// The tag whose header or footer starts at `at`; nothing when its size does not fit the file.
std::optional<TagPlace> TagAt(const SourceFile& file, uint64_t at) {
  // The record is the 8-byte preamble, a 4-byte field skipped with it (12 bytes in all), then
  // size, item count and flags.
  const std::string record = file.Read(at, kFooterSize);
  if (record.size() < kFooterSize || !record.starts_with(kPreamble)) return std::nullopt;
  bytes::Cursor c(record);
  c.skip(12);
  const uint64_t size = c.le32();  // the items and the footer
  const uint32_t count = c.le32();
  const uint32_t flags = c.le32();
  // The size counts the items and the footer, so a value under 32 would make itemsSize wrap.
  if (size < kFooterSize) return std::nullopt;
  TagPlace place;
  place.count = count;
  place.itemsSize = size - kFooterSize;
  // Header at 100 with size 132: the items start at 132 and are 100 bytes long, and items plus
  // footer need a file of at least 264 bytes.
  if (flags & kIsHeader) {
    place.itemsAt = at + kFooterSize;
    if (place.itemsAt + size > file.size()) return std::nullopt;
  } else {
    // Footer at 1000 with size 232: the 200 item bytes start at 800; a footer nearer the start
    // than that is rejected.
    if (at < place.itemsSize) return std::nullopt;
    place.itemsAt = at - place.itemsSize;
  }
  return place;
}

// A value's first text (items may hold several, separated by NULs), from UTF-8, cleaned.
std::string TextOf(const ApeItem& item) {
  const std::string_view value(item.value);
  // With no NUL, find gives npos and substr keeps the whole value.
  return CleanText(Utf8ToCp1252(value.substr(0, value.find('\0'))));
}

const ApeItem* Find(const std::vector<ApeItem>& items, std::string_view key) {
  for (const auto& item : items) {
    // When keys repeat, the first text item matching in any letter case wins.
    if ((item.flags & kItemTypeMask) == 0 && EqualsNoCase(item.key, key)) return &item;
  }
  return nullptr;
}

// A whole number or decimal with an optional sign, and nothing else.
bool IsNumber(std::string_view text) {
  // "8", "8.5", ".5", "8." and "-3" pass; "", "-" and "." fail for want of a digit.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits = true;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits = true;
  }
  return digits && i == text.size();
}

std::optional<ApeValues> ValuesOf(const std::vector<ApeItem>& items, bool atEnd, double audioSeconds,
                                  uint64_t at, Diagnostics* diag) {
  const auto text = [&items](std::string_view key) {
    const ApeItem* item = Find(items, key);
    return item ? TextOf(*item) : std::string();
  };
  const bool named = Find(items, "Title") && Find(items, "Artist");
  // A tag counts with a Duration item, or, only when it is the one at the very end, with both
  // Title and Artist.
  if (!Find(items, "Duration") && !(atEnd && named)) return std::nullopt;

  ApeValues v;
  v.Duration = text("Duration");
  v.Title = text("Title");
  v.Artist = text("Artist");
  v.Segue = text("Segue");
  v.Intro = text("Intro");
  if (v.Intro == "-1") v.Intro = "0";
  // A missing Intro is empty and fails here too, so the whole tag is rejected.
  if (!IsNumber(v.Intro)) {
    Note(diag, "ape-intro", at, "the APE tag gives no intro as a number, so it is not read");
    return std::nullopt;
  }
  if (v.Duration.empty() && v.Segue.empty()) {
    // Negative or NaN seconds become 0 through max; 12.3456 s gives 12345.6 ms, which rounds to
    // 12346. An infinite length gives 0.
    const double ms = std::nearbyint(std::max(0.0, audioSeconds) * 1000);
    // Only when both are empty; if just one is given, the other stays empty.
    v.Duration = v.Segue = NumberText(std::isfinite(ms) ? ms : 0);
  }
  return v;
}

std::optional<ApeValues> ReadTag(const SourceFile& file, const TagPlace& place, bool atEnd,
                                 double audioSeconds, Diagnostics* diag) {
  uint64_t n = place.itemsSize;
  if (n > kMaxTagBytes) {
    Note(diag, "ape-large", place.itemsAt, "the APE tag is read no further than its first 16 MiB");
    n = kMaxTagBytes;
  }
  // The bytes after the cap are missing, so the walk usually notes a cut-off item there. Its note
  // offsets count from the items' start, not from the file's start.
  const std::vector<ApeItem> items = ParseApeItems(file.Read(place.itemsAt, n), place.count, diag);
  return ValuesOf(items, atEnd, audioSeconds, place.itemsAt, diag);
}

}  // namespace

std::vector<ApeItem> ParseApeItems(std::string_view items, uint32_t count, Diagnostics* diag) {
  std::vector<ApeItem> out;
  std::size_t pos = 0;
  // Stops after `count` items or at the end of the bytes, whichever comes first.
  for (uint32_t i = 0; i < count && pos < items.size(); ++i) {
    if (items.size() - pos < 8) {
      Note(diag, "ape-item", pos, "an APE item header is cut off");
      break;
    }
    const uint64_t size = bytes::le32(items.data() + pos);
    ApeItem item;
    item.flags = bytes::le32(items.data() + pos + 4);
    const std::size_t keyAt = pos + 8;
    const std::size_t keyEnd = items.find('\0', keyAt);
    // A key with no NUL after it gets length 0, which the check below rejects.
    const std::size_t keyLength = keyEnd == std::string_view::npos ? 0 : keyEnd - keyAt;
    const std::string_view key = items.substr(keyAt, keyLength);
    if (keyLength < 2 || keyLength > 255 ||
        std::any_of(key.begin(), key.end(), [](char c) { return c < 0x20 || c > 0x7E; })) {
      Note(diag, "ape-item", pos, "an APE item has no proper key; the items after it are not read");
      break;
    }
    const std::size_t valueAt = keyEnd + 1;
    // keyEnd lies inside the bytes, so valueAt is at most items.size() and the subtraction cannot
    // wrap.
    if (size > items.size() - valueAt) {
      Note(diag, "ape-item", pos,
           "the APE item " + std::string(key) +
               " runs past the end of its tag; the items from it on are not read");
      break;
    }
    item.key = std::string(key);
    item.value = std::string(items.substr(valueAt, size));
    out.push_back(std::move(item));
    pos = valueAt + size;
  }
  return out;
}

std::optional<ApeValues> ReadApeTag(const SourceFile& file, double audioSeconds, Diagnostics* diag) {
  // The footer at the very end is tried first and read with atEnd true. If the bytes there are no
  // tag, the search below still runs.
  if (!file.open()) return std::nullopt;
  const uint64_t n = file.size();
  if (n >= kFooterSize) {
    if (const auto place = TagAt(file, n - kFooterSize))
      return ReadTag(file, *place, true, audioSeconds, diag);
  }
  // A tag further back: the first preamble in the 8 KiB before the last byte that starts a
  // header or footer of a tag that fits the file.
  const uint64_t start = n > kSearchWindow + 1 ? n - kSearchWindow - 1 : 0;
  // For n = 10000, start is 1807 and 8192 bytes are read, covering offsets 1807 to 9998; the last
  // byte is left out.
  const std::string window = file.Read(start, n > start + 1 ? n - 1 - start : 0);
  for (std::size_t at = window.find(kPreamble); at != std::string::npos;
       at = window.find(kPreamble, at + 1)) {
    // The first preamble that parses as a fitting tag wins, even if a later one would count. It is
    // read with atEnd false, so it needs a Duration item.
    if (const auto place = TagAt(file, start + at)) return ReadTag(file, *place, false, audioSeconds, diag);
  }
  return std::nullopt;
}

}  // namespace airfoldex

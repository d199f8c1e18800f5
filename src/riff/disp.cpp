#include "riff/disp.h"

#include <algorithm>
#include <optional>

#include "model/cart_record.h"
#include "riff/bytes.h"

namespace airfoldex {

namespace {

constexpr uint64_t kWindow = 8192;
constexpr std::size_t kHeaderSize = 12;  // id, size, type
// A display text is a line of text; anything longer is not read whole.
constexpr uint64_t kMaxDispText = 64 * 1024;

void Note(Diagnostics* diag, std::string code, uint64_t offset, std::string text) {
  if (diag) diag->push_back(Diagnostic{std::move(code), "DISP", offset, std::move(text)});
}

// The file offset of the first "DISP" within the window [from, from + kWindow).
std::optional<uint64_t> FindDisp(const SourceFile& file, uint64_t from) {
  const std::string window = file.Read(from, kWindow);
  const std::size_t hit = bytes::FindId(window, "DISP");
  if (hit == std::string_view::npos) return std::nullopt;
  return from + hit;
}

// Reads the chunk at `at`: its header, then as much of its text as it declares, the file holds
// and the text limit allows.
bool ReadDispAt(const SourceFile& file, uint64_t at, DispRecord& disp, Diagnostics* diag) {
  const std::string header = file.Read(at, kHeaderSize);
  uint64_t textLength = 0;
  if (header.size() == kHeaderSize) {
    const auto size = static_cast<int32_t>(bytes::le32(header.data() + 4));
    if (size >= 4) textLength = std::min<uint64_t>(static_cast<uint64_t>(size) - 4, kMaxDispText);
  }
  return ParseDispChunk(file.Read(at, kHeaderSize + textLength), at, disp, diag);
}

}  // namespace

bool ParseDispChunk(std::string_view bytes, uint64_t offset, DispRecord& disp, Diagnostics* diag) {
  bytes::Cursor c(bytes);
  disp.DispId = c.fourcc();
  disp.DispSize = c.le32s();
  disp.DispType = c.le32s();
  if (c.overrun()) {
    Note(diag, "chunk-truncated", offset, "DISP header cut off by the end of the file");
    return false;
  }
  if (disp.DispSize < 4) {
    Note(diag, "chunk-size", offset,
         "DISP size " + std::to_string(disp.DispSize) + " leaves no room for its type");
    return false;
  }
  if (disp.DispType != 1) {
    // Only type 1 holds text; a picture (type 8 and others) is no title.
    Note(diag, "disp-not-text", offset,
         "DISP of type " + std::to_string(disp.DispType) + " holds no text; not read");
    return false;
  }
  const uint64_t declared = static_cast<uint64_t>(disp.DispSize) - 4;
  const uint64_t present = bytes.size() - kHeaderSize;
  uint64_t length = std::min(declared, present);
  if (length < declared && present < kMaxDispText) {
    Note(diag, "chunk-clamped", offset, "DISP text runs past the end of the file");
  }
  if (length >= kMaxDispText && declared > kMaxDispText) {
    length = kMaxDispText;
    Note(diag, "chunk-clamped", offset, "DISP text longer than 64 KiB; the rest is not read");
  }
  disp.DispText = CleanText(bytes.substr(kHeaderSize, static_cast<std::size_t>(length)));
  return true;
}

bool ReadDispAtStart(const SourceFile& file, DispRecord& disp, Diagnostics* diag) {
  disp = DispRecord{};
  // A file shorter than the window is searched as far as it goes.
  const auto at = FindDisp(file, 0);
  return at && ReadDispAt(file, *at, disp, diag);
}

bool ReadDispAtEnd(const SourceFile& file, DispRecord& disp, Diagnostics* diag) {
  disp = DispRecord{};
  const uint64_t size = file.size();
  if (size <= kWindow) return false;
  // The last window ends one byte before the end of the file; the one before it needs a file of
  // more than two windows.
  std::optional<uint64_t> at = FindDisp(file, size - kWindow - 1);
  if (!at && size > 2 * kWindow) at = FindDisp(file, size - 2 * kWindow - 1);
  return at && ReadDispAt(file, *at, disp, diag);
}

std::string BuildDispChunk(std::string_view title) {
  const std::string text = CleanText(title);
  // Type, text and a NUL; a second NUL keeps the size even and is counted in it.
  uint32_t size = static_cast<uint32_t>(text.size()) + 5;
  const bool pad = IsOdd(size);
  if (pad) ++size;
  bytes::Writer w;
  w.raw("DISP");
  w.le32(size);
  w.le32(1);  // type: text
  w.raw(text);
  w.raw(std::string_view("\0\0", pad ? 2 : 1));
  return w.data();
}

}  // namespace airfoldex

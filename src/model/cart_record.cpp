#include "model/cart_record.h"

#include <cstdint>
#include <cstring>

namespace airfoldex {

void ResetCartRecord(CartRecord& record) { record = CartRecord{}; }

namespace {

// Eight bytes at a time where they are all NUL: the padding of a wide field (the URL's 1 KiB) is
// passed over without a look at every byte.
bool EightNuls(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word == 0;
}

bool Blank(char c) { return c == '\0' || c == ' '; }

}  // namespace

std::string CleanText(std::string_view text) {
  // Dropping the NULs first and then the spaces at either end is the same as cutting NULs and
  // spaces at either end first, then dropping the NULs left inside: only the text is copied.
  const char* first = text.data();
  const char* last = first + text.size();
  while (last - first >= 8 && EightNuls(first)) first += 8;
  while (first < last && Blank(*first)) ++first;
  while (last - first >= 8 && EightNuls(last - 8)) last -= 8;
  while (last > first && Blank(last[-1])) --last;
  const std::string_view inner(first, static_cast<std::size_t>(last - first));
  if (inner.find('\0') == std::string_view::npos) return std::string(inner);
  std::string out;
  out.reserve(inner.size());
  for (const char c : inner) {
    if (c != '\0') out.push_back(c);
  }
  return out;
}

}  // namespace airfoldex

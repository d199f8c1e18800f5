/*
 * Converts between Windows-1252 bytes and UTF-8 and repairs byte strings that are only partly
 * UTF-8. DecodeByte and EncodeCodePoint read the same kHigh table, so the unassigned bytes survive
 * a round trip as C1 controls. SequenceLength is the one UTF-8 check, shared by Utf8ToCp1252 and
 * ValidUtf8, and AppendUtf8 the one encoder.
 */
#include "model/text_codec.h"

#include <array>
#include <cstdint>

namespace airfoldex {
namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 marks the five unassigned bytes, which map to
// the C1 control of the same value so that they survive a round trip.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t DecodeByte(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) {
    const char32_t cp = kHigh[b - 0x80];
    return cp ? cp : b;
  }
  // Outside 0x80 to 0x9F a byte's value is its code point: 0xE9 gives U+00E9.
  return b;
}

char EncodeCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    // A zero slot i matches code point 0x80 + i, the C1 control DecodeByte gave for that byte; a
    // code point found nowhere becomes '?'.
    if (kHigh[i] == cp || (kHigh[i] == 0 && cp == 0x80 + i)) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Length of a well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len;
  // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms and 0xF5 upward only values
  // past U+10FFFF, so they fail here; ASCII fails too, so callers test it first.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC, at least 0x800 for three bytes, so it
  // passes; F4 90 80 80 builds 0x110000 and fails, as does a sequence cut off by the end of the
  // text.
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

// Example: U+00E9 is below 0x800, giving 0xC0|3 = C3 and 0x80|0x29 = A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Every byte decodes to some character, so the conversion cannot fail.
  for (char c : text) AppendUtf8(out, DecodeByte(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = SequenceLength(text, i, cp);
    // Example: "caf" then E9 ends with a three-byte lead that has no room left, so E9 is copied as
    // it is and Windows-1252 text passes through unchanged.
    if (len == 0) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else {
      out.push_back(EncodeCodePoint(cp));
      i += len;
    }
  }
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    char32_t cp = 0;
    const std::size_t len = b < 0x80 ? 1 : SequenceLength(bytes, i, cp);
    if (len == 0) {
      // A stray byte becomes its Windows-1252 character in UTF-8, so "caf" then E9 turns into
      // "caf" then C3 A9; every piece appended is valid, so running the result through again
      // changes nothing.
      out += Cp1252ToUtf8(bytes.substr(i, 1));
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace airfoldex

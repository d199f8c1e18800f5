/*
 * Converts ID3 text between its stored encodings and UTF-8. WalkUtf8 is the one UTF-8 scanner
 * under every conversion: it reports each character, or each byte that starts no valid sequence,
 * and callers read such a byte as a single Latin-1 byte through FromLatin1, so no conversion fails
 * on bad input. Decode turns stored bytes into UTF-8, while Encode, Utf8ToLatin1 and Utf8ToUtf16
 * go the other way. TakeString and Terminator split and end strings by the width of the encoding's
 * terminator.
 */
#include "text.h"

#include <array>

namespace tagwell::text {

namespace {

// Characters of bytes 0x80-0x9F; the five bytes the code page leaves undefined keep their C1 code.
constexpr std::array<char16_t, 32> kHighRow = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsUtf16(uint8_t encoding) { return encoding == kUtf16 || encoding == kUtf16Be; }

// A character above 0xFFFF becomes a surrogate pair: for U+1F600, c - 0x10000 = 0xF600 gives high
// 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00. Little-endian puts the low byte of each
// unit first.
void AppendUtf16(std::string& out, char32_t c, bool bigEndian) {
  auto unit = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  };
  if (c >= 0x10000) {
    c -= 0x10000;
    unit(static_cast<char16_t>(0xD800 + (c >> 10)));
    unit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    unit(static_cast<char16_t>(c));
  }
}

// Writes one to four bytes by range; U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The one character ISO-8859-1 holds for c, when it holds one.
bool HasLatin1Byte(char32_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF); }

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  // A leading byte-order mark overrides the caller's byte order and is not part of the text.
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<uint8_t>(bytes[0]), b1 = static_cast<uint8_t>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
      bigEndian = false;
      bytes.remove_prefix(2);
    } else if (b0 == 0xFE && b1 == 0xFF) {
      bigEndian = true;
      bytes.remove_prefix(2);
    }
  }
  std::string out;
  auto unitAt = [&](std::size_t i) {
    const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  // An odd last byte is no whole unit and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unitAt(i);
    // A high surrogate joins the next unit only when that unit is a low surrogate; otherwise it
    // falls through as a lone surrogate.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const char16_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u == 0xFEFF) continue;  // a byte-order mark inside the text
    // A lone surrogate is no character.
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

// Calls emit(code point, false) for each character and emit(byte, true) for each malformed byte.
template <typename Emit>
void WalkUtf8(std::string_view bytes, Emit emit) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    // Lead bytes 0xC2-0xF4 start a sequence; 0x80-0xC1 and 0xF5-0xFF never do.
    const int extra = b >= 0xF0 ? (b < 0xF5 ? 3 : -1) : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : b >= 0x80 ? -1 : 0;
    char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
    // The whole sequence must lie inside the input, else the lead byte is reported as malformed.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < bytes.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cont = static_cast<uint8_t>(bytes[i + k]);
      if ((cont & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cont & 0x3F);
    }
    // Only the lead byte is consumed, so scanning resumes at the next byte: in C3 28 the C3 is
    // malformed and 28 is then read as '('.
    if (!ok) {
      emit(static_cast<char32_t>(b), true);
      ++i;
      continue;
    }
    emit(c, false);
    i += 1 + static_cast<std::size_t>(extra);
  }
}

std::string DecodeUtf8(std::string_view bytes) {
  std::string out;
  WalkUtf8(bytes, [&](char32_t c, bool malformed) {
    if (malformed) {
      // A byte that is not UTF-8 keeps its Latin-1 character, so Latin-1 bytes in a UTF-8 field
      // still read.
      AppendUtf8(out, FromLatin1(static_cast<uint8_t>(c)));
    } else if (c != 0xFEFF) {
      AppendUtf8(out, c);
    }
  });
  return out;
}

}  // namespace

// Only 0x80-0x9F go through the table; every other byte is its own code point.
char32_t FromLatin1(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kHighRow[byte - 0x80] : byte; }

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) AppendUtf8(out, FromLatin1(static_cast<uint8_t>(ch)));
  return out;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  WalkUtf8(utf8, [&](char32_t c, bool malformed) {
    // A byte-order mark is dropped, and any character ISO-8859-1 lacks becomes '?'.
    if (!malformed && c == 0xFEFF) return;
    const char32_t ch = malformed ? FromLatin1(static_cast<uint8_t>(c)) : c;
    out.push_back(HasLatin1Byte(ch) ? static_cast<char>(ch) : '?');
  });
  return out;
}

bool FitsLatin1(std::string_view utf8) {
  bool fits = true;
  WalkUtf8(utf8, [&](char32_t c, bool malformed) {
    if (malformed || !HasLatin1Byte(c)) fits = false;
  });
  return fits;
}

std::string Decode(uint8_t encoding, std::string_view bytes) {
  switch (encoding) {
    case kUtf16:
      return DecodeUtf16(bytes, false);
    case kUtf16Be:
      return DecodeUtf16(bytes, true);
    case kUtf8:
      return DecodeUtf8(bytes);
    default:
      return Latin1ToUtf8(bytes);
  }
}

// Returns the string before the terminator and moves `rest` past the terminator. A UTF-16
// terminator is looked for only at even offsets, so a zero high byte followed by a zero low byte
// of the next unit is not taken. Without a terminator the whole rest is returned and `rest` is
// left empty.
std::string_view TakeString(uint8_t encoding, std::string_view& rest) {
  std::size_t end = std::string_view::npos, step = 1;
  if (IsUtf16(encoding)) {
    step = 2;
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
      if (rest[i] == '\0' && rest[i + 1] == '\0') {
        end = i;
        break;
      }
    }
  } else {
    end = rest.find('\0');
  }
  if (end == std::string_view::npos) {
    const std::string_view all = rest;
    rest = {};
    return all;
  }
  const std::string_view head = rest.substr(0, end);
  rest.remove_prefix(end + step);
  return head;
}

// Latin-1 when every character fits and no byte is malformed, otherwise UTF-16 with a byte-order
// mark.
uint8_t ChooseEncoding(std::string_view utf8) { return FitsLatin1(utf8) ? kLatin1 : kUtf16; }

std::string Encode(uint8_t encoding, std::string_view utf8) {
  switch (encoding) {
    case kLatin1:
      return Utf8ToLatin1(utf8);
    case kUtf8:
      return DecodeUtf8(utf8);  // well-formed UTF-8: malformed bytes become their characters
    default:
      break;
  }
  std::string out;
  // Only kUtf16 gets the FF FE mark and is little-endian; kUtf16Be has no mark, and any other
  // value is written as little-endian UTF-16 without a mark.
  if (encoding == kUtf16) out = "\xFF\xFE";
  WalkUtf8(utf8, [&](char32_t c, bool malformed) {
    AppendUtf16(out, malformed ? FromLatin1(static_cast<uint8_t>(c)) : c, encoding == kUtf16Be);
  });
  return out;
}

std::string Utf8ToUtf16(std::string_view utf8) {
  std::string out = "\xFF\xFE";
  WalkUtf8(utf8, [&](char32_t c, bool malformed) {
    AppendUtf16(out, malformed ? FromLatin1(static_cast<uint8_t>(c)) : c, false);
  });
  return out;
}

// Two zero bytes for UTF-16 encodings, one for the others.
std::string_view Terminator(uint8_t encoding) {
  return IsUtf16(encoding) ? std::string_view("\0\0", 2) : std::string_view("\0", 1);
}

}  // namespace tagwell::text

/*
 * Converts text between XML and the system's strings. It decodes the five named entities and
 * numeric character references, finds the value of a single tag regardless of case, and escapes
 * text for output. Sidecar output goes through EscapeXmlAsciiUtf8, which escapes markup and then
 * writes every non-ASCII character as a decimal reference, so the written text is pure ASCII.
 */
#include "sidecars/xml_text.h"

#include <cstdint>

#include "model/ascii_text.h"
#include "model/cart_record.h"
#include "model/text_codec.h"

namespace airfoldex {

namespace {

std::string Utf8Of(uint32_t cp) {
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

}  // namespace

// Scans left to right. An "&" whose ";" is missing, lies more than 10 characters on, or ends an
// unknown name is copied as it stands, and scanning resumes right after it. Example:
// "A&amp;B&#x41;" gives "A&BA".
std::string DecodeXmlEntities(std::string_view text, bool toCp1252) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    const std::size_t semi = text.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 10) {
      out.push_back(text[i++]);
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    std::string replacement;
    if (name == "amp") {
      replacement = "&";
    } else if (name == "lt") {
      replacement = "<";
    } else if (name == "gt") {
      replacement = ">";
    } else if (name == "quot") {
      replacement = "\"";
    } else if (name == "apos") {
      replacement = "'";
    } else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      uint32_t cp = 0;
      // A bare "#" or "#x" with no digits is no reference.
      bool valid = name.size() > (hex ? 2u : 1u);
      for (std::size_t k = hex ? 2 : 1; k < name.size() && valid; ++k) {
        const char c = name[k];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // The range is checked before each multiply, so the value stays below 0x110000 * 16 + 16
        // and never wraps. The check after the loop rejects a final value outside the range.
        valid = digit >= 0 && cp < 0x110000;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      }
      // Zero is refused. With toCp1252 the character is converted to Windows-1252, and an empty
      // result leaves the reference as written.
      if (valid && cp > 0 && cp < 0x110000) {
        replacement = toCp1252 ? Utf8ToCp1252(Utf8Of(cp)) : Utf8Of(cp);
      }
    }
    if (replacement.empty()) {
      out.push_back(text[i++]);  // not a reference: the "&" as it stands
      continue;
    }
    out += replacement;
    i = semi + 1;
  }
  return out;
}

bool HasXmlTag(std::string_view text, std::string_view tag) {
  return ToLowerAscii(text).find("<" + ToLowerAscii(tag) + ">") != std::string::npos;
}

// Only the first occurrence counts. Without a closing tag the value runs to the next "<" or to the
// end, so "<cut>123" yields "123".
std::string XmlTagValue(std::string_view text, std::string_view tag) {
  const std::string lower = ToLowerAscii(text);
  const std::string open = "<" + ToLowerAscii(tag) + ">";
  const std::size_t at = lower.find(open);
  if (at == std::string::npos) return {};
  const std::size_t from = at + open.size();
  std::size_t to = lower.find("</" + ToLowerAscii(tag) + ">", from);
  if (to == std::string::npos) to = lower.find('<', from);
  if (to == std::string::npos) to = text.size();
  return DecodeXmlEntities(text.substr(from, to - from));
}

// ">" is escaped as well, '"' only inside attributes, and apostrophes are left as they are.
std::string EscapeXml(std::string_view text, bool inAttribute) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // XML has no place for the other control characters, not even as a character reference.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += inAttribute ? "&quot;" : "\"";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// A given text wins as it stands; otherwise the cleaned 8-bit field is converted to UTF-8.
std::string TextForXml(const std::string& given, std::string_view cp1252Field) {
  return given.empty() ? Cp1252ToUtf8(CleanText(cp1252Field)) : given;
}

std::string EscapeXmlAscii(std::string_view cp1252) { return EscapeXmlAsciiUtf8(Cp1252ToUtf8(cp1252)); }

// After ValidUtf8 and markup escaping, the lead byte decides the sequence length (0xF0 and up four
// bytes, 0xE0 and up three, else two). Each sequence becomes its decimal reference, so "é" (C3 A9)
// becomes "&#233;".
std::string EscapeXmlAsciiUtf8(std::string_view text) {
  std::string out;
  const std::string utf8 = EscapeXml(ValidUtf8(text));
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(utf8[i++]);
      continue;
    }
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    uint32_t cp = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int k = 1; k < n && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += "&#" + std::to_string(cp) + ";";
    i += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace airfoldex

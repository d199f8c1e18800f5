#pragma once

// The little XML the sidecars need: values taken from a text by their tags (letter case ignored),
// with entities decoded, and text made safe to put between tags. No general parser: the sidecars
// are small fixed documents, and files written by other tools may not be well-formed (a bare "&"
// or "<" inside a value), so a value runs to its own closing tag and is taken as it stands.

#include <string>
#include <string_view>

namespace airfoldex {

// The value of the first <tag> (no attributes): up to its closing tag, or, where that is missing,
// up to the next "<" or the end. Empty when the tag is absent. Entities decoded.
std::string XmlTagValue(std::string_view text, std::string_view tag);

// Whether the text holds <tag> (letter case ignored).
bool HasXmlTag(std::string_view text, std::string_view tag);

// The five predefined entities and numeric character references decoded; an "&" that starts no
// reference stays as it is. Characters outside Windows-1252 become "?" when `toCp1252` (8-bit
// documents), else UTF-8.
std::string DecodeXmlEntities(std::string_view text, bool toCp1252 = true);

// "&", "<" and ">" as entities, and the double quote too when `inAttribute`. Control characters
// other than tab, LF and CR, which no XML document may hold, are left out.
std::string EscapeXml(std::string_view text, bool inAttribute = false);

// 8-bit (Windows-1252) text for a document without an encoding declaration: escaped as above, and
// every character beyond ASCII as a numeric reference ("Caf&#233;"), so that any XML reader takes
// the document and gets the characters.
std::string EscapeXmlAscii(std::string_view cp1252);

// A record's text for a document that holds any character: `given` (UTF-8, the source's own text)
// where there is one, else the record's 8-bit field, cleaned.
std::string TextForXml(const std::string& given, std::string_view cp1252Field);

// The same for UTF-8 text: every character beyond ASCII, from any script, as a numeric reference.
std::string EscapeXmlAsciiUtf8(std::string_view utf8);

}  // namespace airfoldex

#pragma once

// Text inside ID3 tags and its conversion to and from the host's text, which is UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace tagwell::text {

// The encoding byte that starts a text-bearing frame.
enum Encoding : uint8_t { kLatin1 = 0, kUtf16 = 1, kUtf16Be = 2, kUtf8 = 3 };

// The character of an 8-bit byte in a tag: ISO-8859-1, except that bytes 0x80-0x9F, control
// codes there that no text uses, are read as Windows-1252 (writers commonly put it there).
char32_t FromLatin1(uint8_t byte);

// One string (without its terminator) in a frame encoding, as UTF-8 text. UTF-16 follows its
// byte-order mark (little-endian without one); malformed UTF-8 bytes are taken as 8-bit bytes.
std::string Decode(uint8_t encoding, std::string_view bytes);

// 8-bit tag bytes (ID3v1 fields, URLs, ISO-8859-1 frames) as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);
// UTF-8 text as ISO-8859-1 bytes; '?' for a character ISO-8859-1 does not hold.
std::string Utf8ToLatin1(std::string_view utf8);
// True when every character of the UTF-8 text has an ISO-8859-1 byte.
bool FitsLatin1(std::string_view utf8);

// Splits the first string off `rest`: returns its bytes and moves `rest` past its terminator (one
// zero byte, or a zero pair at an even offset for UTF-16). Without a terminator all of `rest` is the
// string.
std::string_view TakeString(uint8_t encoding, std::string_view& rest);

// ISO-8859-1 when every character of the UTF-8 text has a byte there, else UTF-16.
uint8_t ChooseEncoding(std::string_view utf8);
// The UTF-8 text in the encoding (UTF-16 starts with the byte-order mark FF FE), without terminator.
std::string Encode(uint8_t encoding, std::string_view utf8);
std::string_view Terminator(uint8_t encoding);

// UTF-8 bytes as UTF-16 little-endian with the byte-order mark FF FE. Malformed bytes are taken as
// 8-bit characters.
std::string Utf8ToUtf16(std::string_view utf8);

}  // namespace tagwell::text

#include "cli/json.h"

#include <cstdio>

#include "model/text_codec.h"

namespace airfoldex::cli {

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  // Bytes of a name that are not UTF-8 are taken as Windows-1252 characters, as the log takes them.
  for (const unsigned char c : ValidUtf8(utf8)) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

}  // namespace airfoldex::cli

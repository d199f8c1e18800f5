#pragma once

// JSON text for the commands' --json output: strings escaped, the rest written as it stands.

#include <string>
#include <string_view>

namespace airfoldex::cli {

// A UTF-8 text as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);

inline std::string JsonBool(bool b) { return b ? "true" : "false"; }

}  // namespace airfoldex::cli

#include "riff/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace airfoldex {
namespace {

// The search skips ahead; every case is checked against a plain scan, so a skip that jumps over a
// match shows up.
TEST(FindId, AgreesWithAPlainScan) {
  struct Case {
    std::string bytes;
    std::string_view id;
    std::size_t from;
    bool ignoreCase;
  };
  const std::string noise = std::string("LISLISTLIST\0ILSTLi", 18) + std::string(40, 'T') + "xLIST";
  const Case cases[] = {
      {"LIST", "LIST", 0, false},       {"xLIST", "LIST", 0, false},
      {"LISLIST", "LIST", 0, false},  // a partial match just before the real one
      {"LLLLIST", "LIST", 0, false},    {"TSILTSIL", "LIST", 0, false},  // the letters, in the wrong order
      {"abclist", "LIST", 0, false},                                     // case counts unless ignored
      {"abclist", "LIST", 0, true},     {"abcLiSt", "LIST", 0, true},
      {"xLISTyLIST", "LIST", 1, false}, {"xLISTyLIST", "LIST", 2, false},  // starts past the first
      {"xLISTyLIST", "LIST", 7, false},                                    // no room for another
      {"LIS", "LIST", 0, false},                                           // shorter than the id
      {"DISP", "DISP", 5, false},                                          // starts past the end
      {noise, "LIST", 0, false},        {noise, "LIST", 8, false},
      {noise, "list", 12, true},        {std::string("\0DISP\xff", 6), "DISP", 0, false},
  };
  for (const auto& c : cases) {
    std::size_t expected = std::string_view::npos;
    for (std::size_t i = c.from; i + 4 <= c.bytes.size(); ++i) {
      bool same = true;
      for (std::size_t k = 0; k < 4; ++k) {
        auto a = static_cast<unsigned char>(c.bytes[i + k]);
        auto b = static_cast<unsigned char>(c.id[k]);
        if (c.ignoreCase) {
          a = static_cast<unsigned char>(std::tolower(a));
          b = static_cast<unsigned char>(std::tolower(b));
        }
        same = same && a == b;
      }
      if (same) {
        expected = i;
        break;
      }
    }
    EXPECT_EQ(bytes::FindId(c.bytes, c.id, c.from, c.ignoreCase), expected)
        << "in " << c.bytes.size() << " bytes from " << c.from << " for " << c.id;
  }
}

}  // namespace
}  // namespace airfoldex

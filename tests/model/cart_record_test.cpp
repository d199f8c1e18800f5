/*
 * Checks the fixed-width text helpers and the record reset of the cart model. CleanText strips
 * every NUL and the spaces at both ends. SetFixedText and SetFixedTextNulPadded cut to the field's
 * width and fill with spaces or NULs. IsOdd classifies signed values. ResetCartRecord brings a
 * filled record back to a default-constructed one. Each table row is run through the function
 * under test and compared with its expected text.
 */
#include "model/cart_record.h"

#include <gtest/gtest.h>

#include <string>

namespace airfoldex {
namespace {

using namespace std::string_literals;

TEST(CartRecordTest, TextHelpers) {
  // CleanText drops every NUL, then spaces at either end; other white space stays.
  const struct {
    std::string field;
    std::string clean;
  } cleanCases[] = {
      {"AB" + std::string(62, '\0'), "AB"},
      {"  AB  " + std::string(58, '\0'), "AB"},
      {std::string(64, ' '), ""},
      {std::string(64, '\0'), ""},
      {"A\0B"s, "AB"},
      {"\0 A B \0"s, "A B"},
      {"\tAB\t", "\tAB\t"},
      {" \0 AB"s, "AB"},
      // Wide fields: runs of NULs and spaces across every alignment, text inside and at the ends.
      {std::string(1024, '\0'), ""},
      {std::string(1000, '\0') + "AB" + std::string(22, '\0'), "AB"},
      {std::string(9, '\0') + " \0 A\0\0 B"s + std::string(7, ' ') + std::string(17, '\0'), "A B"},
      {"A" + std::string(1022, '\0') + "B", "AB"},
      {std::string(5, ' ') + std::string(16, '\0') + " x \0 "s + std::string(3, '\0'), "x"},
  };
  for (const auto& c : cleanCases) EXPECT_EQ(CleanText(c.field), c.clean);

  // Both setters cut to the width; they differ only in the fill.
  const struct {
    std::string text;
    std::string spaced;
    std::string nulled;
  } setCases[] = {
      {"ABC", "ABC     ", "ABC\0\0\0\0\0"s},
      {"ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGH"},
      {"", "        ", std::string(8, '\0')},
      {"A\0B"s, "A\0B     "s, "A\0B\0\0\0\0\0"s},
  };
  // The last row shows that both setters copy an embedded NUL as it stands; only CleanText removes
  // NULs.
  for (const auto& c : setCases) {
    FixedText<8> field;
    // "previous" is exactly eight characters, so writing it first fills the field, and any byte
    // the new text failed to overwrite would show in the view.
    SetFixedText(field, "previous");
    SetFixedText(field, c.text);
    EXPECT_EQ(field.view(), c.spaced);
    SetFixedText(field, "previous");
    SetFixedTextNulPadded(field, c.text);
    EXPECT_EQ(field.view(), c.nulled);
  }
  FixedText<64> wide;
  // Seventy characters into a 64-byte field keep the first 64, and CleanText then has nothing to
  // strip.
  SetFixedText(wide, std::string(70, 'x'));
  EXPECT_EQ(wide.view(), std::string(64, 'x'));
  EXPECT_EQ(CleanText(wide), std::string(64, 'x'));

  // Negative odd values count as odd, and both 32-bit extremes are covered.
  for (int64_t n : {-3LL, -1LL, 1LL, 7LL, 2147483647LL}) EXPECT_TRUE(IsOdd(n)) << n;
  for (int64_t n : {-4LL, 0LL, 2LL, -2147483648LL}) EXPECT_FALSE(IsOdd(n)) << n;
}

TEST(CartRecordTest, ResetBlanksEverything) {
  CartRecord record;
  SetFixedText(record.Title, "Title");
  // Reserved, URL, sizes, level and the last timer slot are filled as well, so the reset is seen
  // to reach every kind of field, not only the titles.
  SetFixedText(record.Reserved, "kept by readers");
  SetFixedText(record.URL, "http://example.org");
  record.ChunkSize = 2050;
  record.LevelReference = -12;
  SetFixedText(record.PostTimers[7].Id, "SEGe");
  record.PostTimers[7].Value = 5;
  record.TagText = "tag";

  ResetCartRecord(record);

  // Comparing with a default-constructed record is the main check. The lines below spell out that
  // the defaults are NUL bytes and zero: Title is 64 bytes wide, Reserved 276 and a timer id 4.
  EXPECT_EQ(record, CartRecord{});
  EXPECT_EQ(record.Title.view(), std::string(64, '\0'));
  EXPECT_EQ(record.Reserved.view(), std::string(276, '\0'));
  EXPECT_EQ(record.PostTimers[7].Id.view(), std::string(4, '\0'));
  EXPECT_EQ(record.PostTimers[7].Value, 0);
  EXPECT_TRUE(record.TagText.empty());
}

}  // namespace
}  // namespace airfoldex

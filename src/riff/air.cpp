#include "riff/air.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "riff/bytes.h"

namespace airfoldex {

namespace {

constexpr uint64_t kWindow = 8192;
constexpr std::string_view kTrailerMark = "FILE#2048";

// The windows of the trailer search, as distances of their first byte from the end of the file:
// the four nearest the end first, then the ten before them from the farthest on.
constexpr std::array<uint64_t, 14> kWindowsFromEnd{32769, 24577, 16385, 8193,  114689, 106497, 98305,
                                                   90113, 81921, 73729, 65537, 57345,  49153,  40961};

void Note(Diagnostics* diag, std::string code, uint64_t at, std::string text) {
  if (diag) diag->push_back(Diagnostic{std::move(code), "AIR1", at, std::move(text)});
}

template <std::size_t N>
void ReadText(bytes::Cursor& c, std::size_t at, FixedText<N>& field) {
  c.seek(at);
  const std::string text = c.text(N);
  std::copy_n(text.data(), N, field.bytes.begin());
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// "mm/dd/yyyy" of the block's date; nothing when the three numbers are no calendar date (a block
// that never had one holds zeros).
std::optional<std::string> DateText(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > last) return std::nullopt;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", month, day, year);
  return std::string(buffer);
}

uint32_t DataSize32(uint64_t audioBytes) {
  return static_cast<uint32_t>(std::min<uint64_t>(audioBytes, UINT32_MAX));
}

// The name without folder and without ".wav" in any letter case, wherever it occurs.
std::string NameWithoutWav(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("\\/");
  std::string name(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  for (std::size_t at = 0; at + 4 <= name.size();) {
    if (EqualsNoCase(std::string_view(name).substr(at, 4), ".wav")) {
      name.erase(at, 4);
    } else {
      ++at;
    }
  }
  return name;
}

}  // namespace

AirRecord ParseAirRecord(std::string_view block) {
  AirRecord air;
  bytes::Cursor c(block.substr(0, std::min(block.size(), kAirRecordSize)));
  ReadText(c, 266, air.Title);
  ReadText(c, 295, air.IntroText);
  c.seek(324);
  air.SegueMilliseconds = c.le32s();
  c.seek(332);
  air.CutNumber = static_cast<int16_t>(c.le16());
  ReadText(c, 335, air.Artist);
  c.seek(436);
  air.Year = static_cast<int16_t>(c.le16());
  air.Month = static_cast<int16_t>(c.le16());
  air.Day = static_cast<int16_t>(c.le16());
  return air;
}

bool IsAirBlockAt(const SourceFile& file, uint64_t offset) {
  return file.open() && file.Read(offset, 4) == "AIR1";
}

std::optional<AirRecord> ReadAirRecordAt(const SourceFile& file, uint64_t offset) {
  if (!IsAirBlockAt(file, offset)) return std::nullopt;
  return ParseAirRecord(file.ReadZeroFilled(offset, kAirRecordSize));
}

std::optional<uint64_t> FindAirTrailer(const SourceFile& file, Diagnostics* diag) {
  if (!file.open()) return std::nullopt;
  const uint64_t n = file.size();
  for (const uint64_t fromEnd : kWindowsFromEnd) {
    if (fromEnd > n) return std::nullopt;
    const uint64_t start = n - fromEnd;
    // Three bytes more than the window, so that an id across the border of two windows is seen in
    // the first; only ids that start inside the window count.
    std::string keep;
    const std::string_view bytes = file.View(start, kWindow + 3, keep);
    const std::size_t at = bytes::FindId(bytes, "AIR1");
    if (at == std::string_view::npos || at >= kWindow) continue;
    const uint64_t id = start + at;
    // The mark is read from the file: an id near the end of a window still has its mark.
    if (file.Read(id + 8, kTrailerMark.size()) == kTrailerMark) return id;
    Note(diag, "air-stray", id, "an AIR1 text without FILE#2048 after it ends the search for an AIR trailer");
    return std::nullopt;
  }
  return std::nullopt;
}

bool BuildCartFromAir(const AirRecord& air, CartRecord& record, const WaveFormat& format, uint64_t audioBytes,
                      Diagnostics* diag) {
  ResetCartRecord(record);
  SetFixedText(record.ChunkId, "cart");
  record.ChunkSize = 2050;
  SetFixedText(record.Version, "0101");

  SetFixedTextNulPadded(record.CutID, std::to_string(air.CutNumber));
  SetFixedTextNulPadded(record.Artist, CleanText(air.Artist));
  SetFixedTextNulPadded(record.Title, CleanText(air.Title));
  if (const auto date = DateText(air.Year, air.Month, air.Day)) {
    SetFixedTextNulPadded(record.StartDate, *date);
  } else {
    SetFixedTextNulPadded(record.StartDate, "01/01/2000");
    Note(diag, "air-date", 0,
         "the AIR block's date " + std::to_string(air.Month) + "/" + std::to_string(air.Day) + "/" +
             std::to_string(air.Year) + " is no date; the start date is 01/01/2000");
  }
  SetFixedTextNulPadded(record.StartTime, "00:00:00");
  SetFixedTextNulPadded(record.EndDate, "12/31/2037");
  SetFixedTextNulPadded(record.EndTime, "23:59:59");
  for (std::size_t slot = 0; slot < kStandardTimerIds.size(); ++slot) {
    SetFixedText(record.PostTimers[slot].Id, kStandardTimerIds[slot]);
  }

  const std::string length =
      format.BitsPerSample != 0 ? AudioLengthText(DataSize32(audioBytes), format, false) : "";
  const double lengthSeconds = TimeTextSeconds(length);
  // The intro field holds seconds ("8", "90"); a negative number is no intro.
  const double intro = std::max(0.0, ReadNumberPrefix(CleanText(air.IntroText)));
  // The segue starts its length before the end, and never before the start or after the end.
  const double segueStart = std::clamp(std::nearbyint(lengthSeconds - air.SegueMilliseconds / 1000.0), 0.0,
                                       std::max(0.0, lengthSeconds));
  try {
    SetTimer(record, format, "INT ", NumberText(intro), false);
    SetTimer(record, format, "AUDs", "0:00", false);
    SetTimer(record, format, "AUDe", length, false);
    SetTimer(record, format, "SEGs", NumberText(segueStart), false);
    SetTimer(record, format, "SEGe", length, false);
  } catch (const std::exception& e) {
    Note(diag, "air-timers", 0, std::string("the timers of the AIR record cannot be set: ") + e.what());
    return false;
  }
  return true;
}

void PrepareAirDestination(const AirRecord& air, CartRecord& record, const AirDestinationInputs& in) {
  SetFixedTextNulPadded(record.CutID, CleanText(NameWithoutWav(in.destinationFileName)));

  const int32_t intro = RoundHalfEven(GetTimerSeconds(record, in.format, "INT ", in.timerRules));
  const int32_t segue = RoundHalfEven(GetTimerSeconds(record, in.format, "SEGs", in.timerRules));
  std::string segueText = FormatMinSec(segue, false);
  if (segue == 0) {
    // No segue: it is the whole length, written without a leading zero ("3:25", ":09").
    const std::string length = AudioLengthText(DataSize32(in.audioBytes), in.format, false);
    if (!length.empty()) {
      SetTimer(record, in.format, "SEGs", length, false);
      segueText = length.starts_with('0') ? length.substr(1) : length;
    }
  }
  // Under two seconds of segue the item ends cold, otherwise it fades.
  const char ending = air.SegueMilliseconds >= 2000 ? 'F' : 'C';
  SetFixedTextNulPadded(record.UserDef, FormatMinSec(intro, true) + "/" + segueText + "/" + ending);
}

}  // namespace airfoldex

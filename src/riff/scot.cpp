/*
 * Reads and writes the fixed-layout 432-byte "scot" chunk and maps it to and from the cart record.
 * FindScot looks through the first 8192 bytes for a scot id whose size is kScotBodySize, and
 * ParseScot copies fields from fixed offsets, counted from the id, into a ScotRecord.
 * ApplyScotToCart turns those fields into timers, the UserDef notation and log values. In the
 * other direction, BlankScotRecord fills the text fields with spaces, BuildScot fills them from
 * the record's timers, dates and notation, and RenderScot writes them in order, optionally
 * followed by a fact chunk. The order RenderScot writes in puts each field at the offset ParseScot
 * reads it from.
 */
#include "riff/scot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "riff/bytes.h"

namespace airfoldex {

namespace {

constexpr uint64_t kSearchWindow = 8192;

template <std::size_t N>
void SetFrom(FixedText<N>& field, std::string_view text) {
  // The field is NUL-filled and at most N bytes are copied, so a longer text is cut and a shorter
  // one ends in NULs.
  field.bytes.fill('\0');
  text.substr(0, N).copy(field.bytes.data(), std::min(N, text.size()));
}

// The text cut to the field, every NUL a space, padded with spaces.
template <std::size_t N>
void SetSpaced(FixedText<N>& field, std::string_view text) {
  field.bytes.fill(' ');
  for (std::size_t i = 0; i < N && i < text.size(); ++i) field.bytes[i] = text[i] == '\0' ? ' ' : text[i];
}

// Positions start at 1, so Mid("abcdef", 2, 3) is "bcd". A start of 0 or past the end gives empty
// text, and a count that runs past the end is cut short.
std::string Mid(std::string_view text, std::size_t from1, std::size_t n) {
  if (from1 == 0 || from1 > text.size()) return {};
  return std::string(text.substr(from1 - 1, n));
}

std::string Right(std::string_view text, std::size_t n) {
  // A text shorter than n is returned whole.
  return std::string(text.substr(text.size() > n ? text.size() - n : 0));
}

// The value is clamped before the cast, so an out-of-range value is held at the limit instead of
// wrapping.
int16_t Clamp16(double value) { return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0)); }

// A date "yyyy-mm-dd" or "yyyy/mm/dd" as "mmddyy"; "mm/dd/yyyy" (the default record's form) too.
std::string DashDate(std::string_view date) {
  // For the "mm/dd/yyyy" form, "01/31/2020" gives "01" + "31" + "20" = "013120".
  if (date.size() >= 3 && (date[2] == '/' || date[2] == '-'))
    return Mid(date, 1, 2) + Mid(date, 4, 2) + Right(date, 2);
  std::string digits;
  for (char c : date) {
    if (c != '-' && c != '/') digits.push_back(c);
  }
  // The separators are removed first, so "2020-01-31" becomes "20200131", and the result is Mid
  // 5..8 ("0131") plus Mid 3..4 ("20"), which is "013120".
  return Mid(digits, 5, 4) + Mid(digits, 3, 2);
}

// A date "mm/dd/yyyy" or "yyyy/mm/dd" as "mmddyy"; nullopt for any other form.
std::optional<std::string> SlashDate(std::string_view date) {
  if (date.size() >= 3 && date[2] == '/') return Mid(date, 1, 2) + Mid(date, 4, 2) + Right(date, 2);
  // "2020/01/31" gives "01" + "31" + "20". A dash at either position gives nullopt.
  if (date.size() >= 5 && date[4] == '/') return Mid(date, 6, 2) + Mid(date, 9, 2) + Mid(date, 3, 2);
  return std::nullopt;
}

}  // namespace

ScotRecord BlankScotRecord() {
  ScotRecord scot;
  // Only the text fields are filled with spaces. The numbers, Mode and Ending keep ScotRecord's
  // defaults.
  const auto spaces = [](auto& field) { field.bytes.fill(' '); };
  spaces(scot.Title);
  spaces(scot.CartNumber);
  spaces(scot.LengthText);
  spaces(scot.StartDate);
  spaces(scot.KillDate);
  spaces(scot.Artist);
  spaces(scot.Trivia);
  spaces(scot.IntroSeconds);
  spaces(scot.Year);
  return scot;
}

ScotRecord ParseScot(std::string_view image) {
  ScotRecord scot;
  bytes::Cursor c(image);
  // Each field is read at its offset for the width of its own FixedText type.
  const auto text = [&c](std::size_t at, auto& field) {
    c.seek(at);
    SetFrom(field, c.text(std::decay_t<decltype(field)>::kWidth));
  };
  text(12, scot.Title);
  text(55, scot.CartNumber);
  text(60, scot.LengthText);
  c.seek(69);
  scot.EndSeconds = static_cast<int16_t>(c.le16());
  scot.EndHundredths = static_cast<int16_t>(c.le16());
  text(73, scot.StartDate);
  text(79, scot.KillDate);
  c.seek(88);
  scot.SampleRateHundreds = static_cast<int16_t>(c.le16());
  scot.Mode = c.text(1)[0];
  c.seek(92);
  scot.SegueStartTenths = c.le32s();
  scot.SegueLengthHundredths = static_cast<int16_t>(c.le16());
  c.seek(167);
  // The six-byte marker at offset 167 is the one RenderScot writes for an MP3 source.
  scot.FromMp3 = c.text(6) == "AX-MP3";
  text(275, scot.Artist);
  text(309, scot.Trivia);
  text(343, scot.IntroSeconds);
  c.seek(345);
  scot.Ending = c.text(1)[0];
  text(346, scot.Year);
  c.seek(365);
  scot.FileLength = c.le32();
  c.seek(440);
  // Offset 440 is 432 + 8: the value of a fact chunk of size 4 that follows the scot chunk
  // directly.
  scot.FactValue = c.le32();
  return scot;
}

std::string RenderScot(const ScotRecord& s, bool withFact) {
  bytes::Writer w;
  w.raw("scot");
  // A body size of 424 plus the 8-byte header makes the 432 bytes laid out below.
  w.le32(kScotBodySize);
  w.raw(std::string(2, '\0'));  // two flag bytes
  w.le16(0);
  w.raw(s.Title.view());
  w.raw(s.CartNumber.view());
  w.raw(std::string(1, '\0'));
  w.raw(s.LengthText.view());
  w.le16(0);  // start seconds
  w.le16(0);  // start hundredths
  // The end hundredths are always written as 0, so reading the chunk back gives a whole-second
  // end.
  w.le16(static_cast<uint16_t>(s.EndSeconds));
  w.le16(0);  // end hundredths
  w.raw(s.StartDate.view());
  w.raw(s.KillDate.view());
  w.raw(std::string(2, '\x80'));  // start and kill hours: none
  w.raw(std::string(1, '\0'));
  w.le16(static_cast<uint16_t>(s.SampleRateHundreds));
  w.raw(std::string(1, s.Mode));
  w.raw(std::string(1, '\x0a'));
  w.le32(static_cast<uint32_t>(s.SegueStartTenths));
  w.le16(static_cast<uint16_t>(s.SegueLengthHundredths));
  w.raw(std::string(28, '\0'));  // seven numbers
  w.le16(0);
  w.le16(0);
  w.raw(std::string(3 + 4 + 1 + 3 + 4, ' '));
  w.raw(std::string(1 + 21, '\0'));
  // The marker field is 108 bytes wide, which puts the artist at offset 275.
  w.fixed(s.FromMp3 ? "AX-MP3" : "", 108);
  w.raw(s.Artist.view());
  w.raw(s.Trivia.view());
  w.raw(s.IntroSeconds.view());
  w.raw(std::string(1, s.Ending));
  w.raw(s.Year.view());
  w.raw(std::string(1, '\0'));
  w.raw(std::string(1, '\x80'));
  w.raw("010114");
  w.le16(0);
  w.le16(0);
  w.le16(0xFFFF);
  w.raw(std::string(1, '\x80'));
  w.le32(s.FileLength);
  w.raw("\xE8\x83");
  w.raw(std::string(28, '\0'));
  w.raw(std::string(33, '\0'));
  // The fact chunk is appended right after byte 432, which puts its value at offset 440, where
  // ParseScot reads it.
  if (withFact) {
    w.raw("fact");
    w.le32(4);
    w.le32(s.FactValue);
  }
  return w.data();
}

bool FindScot(const SourceFile& file, ScotRecord& scot, const std::function<void()>& yield,
              Diagnostics* diag) {
  if (!file.open()) return false;
  const std::string window = file.Read(0, kSearchWindow);
  for (std::size_t at = bytes::FindId(window, "scot"); at != std::string_view::npos;
       at = bytes::FindId(window, "scot", at + 8)) {
    // Only the exact body size is accepted. A chunk of any other size is noted and the search goes
    // on 8 bytes past its id.
    if (file.Le32At(at + 4) == kScotBodySize) {
      scot = ParseScot(file.ReadZeroFilled(at, kScotImageSize));
      return true;
    }
    if (diag) {
      diag->push_back(
          Diagnostic{"scot-size", "scot", at, "a scot chunk whose size is not 424 bytes was passed over"});
    }
    // `yield` runs only after a chunk that is passed over.
    if (yield) yield();
  }
  return false;
}

LogValues ApplyScotToCart(const ScotRecord& scot, CartRecord& record, const ScotCartInputs& in) {
  SetFixedTextNulPadded(record.Artist, CleanText(scot.Artist));
  SetFixedTextNulPadded(record.Title, CleanText(scot.Title));

  std::string intro = CleanText(scot.IntroSeconds);
  if (intro.empty()) intro = "00";
  // The intro is always two characters: an empty one becomes "00", and "7" becomes "07".
  if (intro.size() == 1) intro = "0" + intro;
  SetTimer(record, in.format, "INT ", intro, false);
  // The segue start is stored in tenths, so 1234 gives 123.4 seconds.
  SetTimer(record, in.format, "SEGs", NumberText(scot.SegueStartTenths / 10.0), false);

  std::string length(scot.LengthText.view());
  // The end with its hundredths: a segue just before the end stays before it.
  double endSeconds = scot.EndSeconds + std::clamp<int16_t>(scot.EndHundredths, 0, 99) / 100.0;
  if (length == "  :  " || length == " 0:00") length = "00:00";
  if (length == "00:00") {
    length = AudioLengthText(in.dataSize, in.format, false);
    // A missing length is worked out from the audio, and the end is taken from its minutes and
    // seconds, so "03:25" gives 60*3+25 = 205 and any hundredths are lost.
    endSeconds = 60 * ReadNumberPrefix(Mid(length, 1, 2)) + ReadNumberPrefix(Right(length, 2));
  }
  SetTimer(record, in.format, "AUDe", NumberText(endSeconds), false);
  SetTimer(record, in.format, "SEGe", NumberText(endSeconds), false);

  // With intro "07" and length "03:25", ":07/03:25/F" becomes ":07/3:25/F". The intro is preceded
  // by ":", so its leading zero stays.
  std::string userDef = ReplaceAll(":" + intro + "/" + CleanText(length) + "/F", "/0", "/");
  // Any ending other than an upper-case 'F' turns each 'F' of the notation into 'C'.
  if (scot.Ending != 'F') userDef = ReplaceAll(std::move(userDef), "F", "C");
  SetFixedTextNulPadded(record.UserDef, userDef);
  SetFixedTextNulPadded(record.CutID, in.cutId);

  LogValues log;
  // The log values are taken by position: from ":07/3:25/F", the intro is ":07" and the segue is
  // characters 5..8, "3:25", with any "/" removed.
  log.LogIntro = Mid(userDef, 1, 3);
  log.LogSegue = ReplaceAll(Mid(userDef, 5, 4), "/", "");
  // The log length comes from the data size, not from the chunk's length text.
  log.LogLength = AudioLengthText(in.dataSize, in.format, true);
  log.LogEnding = (scot.Ending == 'F' || scot.Ending == 'f') ? "F" : "C";
  return log;
}

bool BuildScot(ScotRecord& scot, const CartRecord& record, const ScotBuildInputs& in, Diagnostics* diag) {
  const auto note = [diag](std::string text) {
    if (diag) diag->push_back(Diagnostic{"scot-build", "scot", 0, std::move(text)});
  };
  double intro = 0;
  // Only the intro lookup is guarded. When it fails, false is returned before any field of `scot`
  // has been written.
  try {
    intro = GetTimerSeconds(record, in.format, "int", in.timerRules);
    // The intro is rounded and kept to two digits, so 7.4 gives "07".
    SetFrom(scot.IntroSeconds, Right("00" + std::to_string(RoundHalfEven(intro)), 2));
  } catch (const std::exception& e) {
    note(std::string("the intro could not be worked out: ") + e.what());
    return false;
  }
  const double segueStart = GetTimerSeconds(record, in.format, "segs", in.timerRules);
  double segueEnd = GetTimerSeconds(record, in.format, "sege", in.timerRules);
  // A segue end that is zero, negative or NaN falls back to the end of the audio.
  if (!(segueEnd > 0)) segueEnd = GetTimerSeconds(record, in.format, "aude", in.timerRules);

  SetSpaced(scot.Title, record.Title.view());
  // The cart number is made only when the incoming record has a blank one. For example,
  // "cut1234.wav" becomes "CUT1234" and then "1234".
  if (CleanText(scot.CartNumber).empty()) {
    // An MP3 source is written as a WAV: its extension is no part of the cart number either.
    std::string base = ToUpperAscii(in.sourceFileName);
    base = ReplaceAll(ReplaceAll(std::move(base), ".WAV", ""), ".MP3", "");
    SetSpaced(scot.CartNumber, Right(base, 4));
  }
  // The length text holds the segue start, not the audio length.
  SetSpaced(scot.LengthText, FormatMinSecRounded(segueStart, false));
  scot.EndSeconds = Clamp16(std::nearbyint(segueEnd));

  const std::string startDate = CleanText(record.StartDate);
  const std::string endDate = CleanText(record.EndDate);
  if (in.slashDates) {
    if (const auto d = SlashDate(startDate)) SetSpaced(scot.StartDate, *d);
    if (const auto d = SlashDate(endDate)) SetSpaced(scot.KillDate, *d);
  } else {
    std::string start = DashDate(startDate);
    // A start year above 50 is replaced by 01: "01/31/1975" gives "013175", which becomes
    // "013101".
    if (start.size() >= 2 && ReadNumberPrefix(Right(start, 2)) > 50)
      start = start.substr(0, start.size() - 2) + "01";
    std::string kill = DashDate(endDate);
    // A kill year ending in 99, such as in "12/31/2099", is written as "999999".
    if (Right(kill, 2) == "99") kill = "999999";
    SetSpaced(scot.StartDate, start);
    SetSpaced(scot.KillDate, kill);
  }

  // 44100 Hz is stored as 441.
  scot.SampleRateHundreds = Clamp16(std::nearbyint(in.format.SamplesPerSec / 100.0));
  scot.Mode = in.format.Channels == 2 ? 'S' : 'M';
  const double tenths = std::nearbyint(segueStart * 10);
  scot.SegueStartTenths = static_cast<int32_t>(std::clamp(tenths, -2147483648.0, 2147483647.0));
  // Segue end 125.5 with start tenths 1234 gives (1255 - 1234) * 10 = 210 hundredths, that is 2.1
  // s.
  const double segueLength = std::nearbyint(segueEnd * 10 - scot.SegueStartTenths) * 10;
  const double held = std::clamp(segueLength, 0.0, 32767.0);
  if (held != segueLength) {
    note("a segue length of " + NumberText(segueLength / 100) +
         " s does not fit the scot chunk; it is written as " + NumberText(held / 100) + " s");
  }
  scot.SegueLengthHundredths = static_cast<int16_t>(held);
  scot.FromMp3 = in.fromMp3;
  SetSpaced(scot.Artist, record.Artist.view());
  // The Trivia field takes characters 11..44 of the notation.
  SetFrom(scot.Trivia, Mid(record.UserDef.view(), 11, 34));

  const std::string userDef = CleanText(record.UserDef);
  // A notation without "/" means Fade. With "/" but neither "/C" nor "/F", Ending keeps its
  // incoming value. When both are present, "/F" wins because it is checked last.
  if (userDef.find('/') == std::string::npos) {
    scot.Ending = 'F';
  } else {
    if (userDef.find("/C") != std::string::npos) scot.Ending = 'C';
    if (userDef.find("/F") != std::string::npos) scot.Ending = 'F';
  }

  std::string year = "    ";
  const std::string outCueYear(record.OutCue.view().substr(0, 4));
  const double outCue = ReadNumberPrefix(outCueYear);
  // A year in the first four characters of OutCue, from 1900 to 2999, is used unless the notation
  // has one.
  if (outCue > 1899 && outCue < 3000) year = outCueYear;
  const std::string_view u = record.UserDef.view();
  // For ":07/3:25/F/1999", the "/" is the 11th character, so the year is "1999". A longer segue
  // moves it to the 12th. The four characters are taken whether or not they are digits.
  if (u.size() >= 11 && u[10] == '/') {
    year = Mid(u, 12, 4);
  } else if (u.size() >= 12 && u[11] == '/') {
    year = Mid(u, 13, 4);
  }
  SetSpaced(scot.Year, year);

  // The RIFF size plus its 8-byte header is the size of the whole file, held at UINT32_MAX.
  scot.FileLength = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{in.sourceRiffSize} + 8, UINT32_MAX));
  // The fact value is the number of sample frames: 1,764,000 bytes with a BlockAlign of 4 gives
  // 441,000. A zero BlockAlign gives 0 and avoids dividing by zero.
  scot.FactValue = in.format.BlockAlign ? in.dataSize / in.format.BlockAlign : 0;
  return true;
}

std::string ScotDateAsSlashDate(std::string_view scotDate, std::string_view noDate,
                                std::string_view noDateMeans) {
  // "013120" gives "01/31/2020". The no-date marker is replaced by `noDateMeans` before
  // conversion, and the century is always 20.
  const std::string_view d = scotDate == noDate ? noDateMeans : scotDate;
  return Mid(d, 1, 2) + "/" + Mid(d, 3, 2) + "/20" + Right(d, 2);
}

}  // namespace airfoldex

/*
 * Builds the cart record that a source without a cart chunk receives. BuildDefaultCart resets the
 * record and sets the chunk's fixed defaults. It then works out a length text from the audio byte
 * rate, or from the data length for a Maestro source. Next it sets the standard timer ids and
 * writes the timers from ID3 values, from LIST/INFO values or from the length. Last it composes
 * the UserDef notation "intro/length/ending", with an optional year. A ProcessError from any step
 * is caught into the result, and the fields set before it are kept.
 */
#include "riff/default_cart.h"

#include <algorithm>
#include <cmath>

#include "model/ascii_text.h"
#include "model/errors.h"

namespace airfoldex {

namespace {

// The number as decimal text, at least two digits ("7" -> "07"); 100 and more in full.
std::string TwoDigit(int64_t n) {
  std::string t = std::to_string(n);
  return t.size() >= 2 ? t : std::string(2 - t.size(), '0') + t;
}

// "mm:ss" of a number of seconds, the seconds raised to the next whole second (carried into the
// minutes when they reach 60).
std::string MinSecText(double seconds, int64_t* minutesOut = nullptr, int64_t* secondsOut = nullptr) {
  // Whole minutes first, then the remaining seconds raised: 125.3 s gives m = 2 and s =
  // RoundUp(5.3) = 6, which yields "02:06".
  auto m = static_cast<int64_t>(RoundDown(seconds / 60));
  auto s = static_cast<int64_t>(RoundUp(seconds - 60.0 * static_cast<double>(m)));
  // Raising 59.6 s gives a whole minute: "1:00", never "0:60".
  if (s >= 60) {
    // 59.6 s gives m = 0 and s = 60, which becomes m = 1 and s = 0, so the text is "01:00".
    m += s / 60;
    s %= 60;
  }
  if (minutesOut) *minutesOut = m;
  if (secondsOut) *secondsOut = s;
  return TwoDigit(m) + ":" + TwoDigit(s);
}

// "03:25" -> "3:25".
std::string ShortenLength(std::string l) {
  // Only a leading zero of two-digit minutes is dropped; "12:05" and "123:05" stay as they are.
  if (l.size() == 5 && l[0] == '0' && l[2] == ':') l.erase(0, 1);
  return l;
}

// Seconds as an intro text: ":07", ":15", or the text itself when longer.
std::string IntroSecondsText(const std::string& t) {
  if (t.size() == 2) return ":" + t;
  if (t.size() == 1) return ":0" + t;
  return t;
}

// Byte rate of the audio as the length calculation sees it. Compressed formats (MPEG Layer II
// broadcast WAVs carry 0xFFFF bits per sample) go by their average byte rate instead.
double BytesPerSecond(const WaveFormat& f) {
  // These are the WAVE tags for integer PCM, IEEE float and the extensible header. For 2 channels
  // at 44100 Hz and 16 bits the rate is 176400 bytes per second.
  const bool linear = f.FormatTag == 1 || f.FormatTag == 3 || f.FormatTag == 0xFFFE;
  if (linear) return static_cast<double>(f.Channels) * f.SamplesPerSec * f.BitsPerSample / 8.0;
  return f.AvgBytesPerSec;
}

}  // namespace

DefaultCartResult BuildDefaultCart(CartRecord& record, const DefaultCartInputs& in, bool id3Form) {
  DefaultCartResult result;
  try {
    ResetCartRecord(record);
    SetFixedText(record.ChunkId, "cart");
    record.ChunkSize = 2050;
    SetFixedText(record.Version, "0101");
    SetFixedText(record.StartDate, "01/01/2000");
    SetFixedText(record.StartTime, "00:00:00");
    SetFixedText(record.EndDate, "12/31/2037");
    SetFixedText(record.EndTime, "23:59:59");
    record.TagText.assign(64, '\0');  // writers clear it

    std::string length = "00:00", intro = ":00", segue = "0:00";
    int64_t m = 0, s = 0;
    if (in.Style != DefaultCartStyle::Maestro) {
      const double rate = BytesPerSecond(in.Format);
      // Guards the division; when the rate cannot be known, the length stays "00:00" and the
      // timers are built from it.
      if (in.Format.BitsPerSample != 0 && rate > 0) {
        length = MinSecText(static_cast<double>(in.DataSize) / rate, &m, &s);
      }
    } else {
      const double frameBytes =
          static_cast<double>(in.Format.Channels) * in.Format.SamplesPerSec * in.Format.BitsPerSample / 8.0;
      const double perMilli = in.Format.BitsPerSample * 1000.0 / 8.0;
      // A zero channel count, sample rate or bit depth ends the build here instead of producing an
      // infinite length.
      if (frameBytes == 0 || perMilli == 0) throw DivisionByZeroError();
      // The Maestro length comes from the data size less 2048 bytes, raised to whole seconds. The
      // segue is that length less a second count derived from the same byte count.
      const double d = static_cast<double>(in.DataSize) - 2048.0;
      const double seconds = RoundUp(d / frameBytes);
      length = MinSecText(seconds, &m, &s);
      const double segueSeconds = seconds - static_cast<double>(RoundHalfEven(d / perMilli) / 2560);
      segue = MinSecText(segueSeconds);
      int64_t im = 0, is = 0;
      MinSecText(in.DafIntroSeconds, &im, &is);
      // Minutes appear only when nonzero: 7 s gives ":07", and 67 s gives "1:07".
      intro = (im > 0 ? std::to_string(im) : std::string()) + ":" + TwoDigit(is);
    }
    length = ShortenLength(length);

    // Every timer is cleared before the standard ids are set, so no value from an earlier record
    // survives.
    for (std::size_t i = 0; i < kPostTimerCount; ++i) {
      record.PostTimers[i] = CartTimer{};
      if (i < kStandardTimerIds.size()) SetFixedText(record.PostTimers[i].Id, kStandardTimerIds[i]);
    }
    const WaveFormat& f = in.Format;
    // WholeLength uses the raised minutes and seconds that the length text shows, not the exact
    // audio duration.
    const double wholeLength = static_cast<double>(60 * m + s);
    result.WholeLength = wholeLength;
    if (in.Style == DefaultCartStyle::Mp3) {
      SetTimer(record, f, "INT ", NumberText(ReadNumberPrefix(in.Id3Intro) / 1000), false);
      SetTimer(record, f, "AUDs", "0:00", false);
      SetTimer(record, f, "AUDe", length, false);
      // A secondary tone longer than the audio puts the segue before its start: it has none.
      const double segue = std::max(0.0, wholeLength - ReadNumberPrefix(in.Id3Segue) / 1000);
      SetTimer(record, f, "SEGs", NumberText(segue), false);
      SetTimer(record, f, "SEGe", length, false);
    } else if (in.ListFound && !in.ScotFound) {
      SetTimer(record, f, "INT ", NumberText(ReadNumberPrefix(in.Isrf) / 1000), false);
      intro = IntroSecondsText(NumberText(GetTimerSeconds(record, f, "INT ", in.TimerRules)));
      SetTimer(record, f, "AUDs", "0:00", false);
      SetTimer(record, f, "AUDe", length, false);
      SetTimer(record, f, "SEGs", NumberText(wholeLength - ReadNumberPrefix(in.Imed) / 1000), false);
      SetTimer(record, f, "SEGe", length, false);
    } else {
      const TimerWriteRules maestro{in.Style == DefaultCartStyle::Maestro};
      SetTimer(record, f, "INT ", intro, false, maestro);
      SetTimer(record, f, "AUDs", "0:00", false, maestro);
      SetTimer(record, f, "AUDe", length, false, maestro);
      SetTimer(record, f, "SEGs", segue, false, maestro);
      SetTimer(record, f, "SEGe", length, false, maestro);
    }
    if (in.Style == DefaultCartStyle::Maestro) {
      result.MaestroIntro = intro;
      result.MaestroSegue = segue;
      result.MaestroLength = length;
    }

    // Shortens intro texts such as "00:07" or "0:07" to ":07" before they go into the notation.
    if (intro.size() == 5 && intro[1] == '0' && intro[2] == ':') {
      intro = intro.substr(2);
    } else if (intro.size() == 4 && intro[0] == '0') {
      intro = intro.substr(1);
    }
    length = ShortenLength(length);
    std::string userDef = intro + "/" + length + "/C";

    // The ending is F when the ID3 ending contains f or F, and C otherwise, including when it is
    // empty.
    if (in.Id3Ending.empty() && id3Form) {
      result.Ending = "C";
    } else if (in.Id3Ending.find_first_of("fF") != std::string::npos) {
      result.Ending = "F";
      userDef = ReplaceAll(userDef, "/C", "/F");
    } else {
      result.Ending = "C";
    }
    SetFixedTextNulPadded(record.UserDef, userDef);

    std::string year;
    if (id3Form) {
      // Only the last four characters of the ID3 year are kept: "c2019" gives "2019".
      year = CleanText(in.Id3Year.size() > 4 ? in.Id3Year.substr(in.Id3Year.size() - 4) : in.Id3Year);
      if (!year.empty()) SetFixedTextNulPadded(record.UserDef, CleanText(record.UserDef) + "/" + year);
    }
    // For MP3 sources the notation is rebuilt from the timers as read back. The intro is raised
    // and the segue is rounded half to even, so both agree with the stored timer values.
    if (in.Style == DefaultCartStyle::Mp3) {
      const std::string i2 =
          IntroSecondsText(NumberText(RoundUp(GetTimerSeconds(record, f, "INT ", in.TimerRules))));
      const std::string s2 =
          FormatMinSec(RoundHalfEven(GetTimerSeconds(record, f, "SEGs", in.TimerRules)), false);
      std::string t = i2 + "/" + s2 + "/" + result.Ending;
      if (!year.empty()) t += "/" + year;
      SetFixedTextNulPadded(record.UserDef, t);
    }
    // The texts above keep their whole seconds; the timers stop at the last sample frame.
    if (in.Style != DefaultCartStyle::Maestro) EndTimersAtTheAudio(record, f, in.DataSize);
    result.Ok = true;
  } catch (const ProcessError& e) {
    result.Ok = false;
    result.Problem = e.what();
  }
  return result;
}

}  // namespace airfoldex

#include "engine/results_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/job.h"
#include "engine/verify.h"
#include "engine/warnings.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "model/time_text.h"
#include "riff/staged_file.h"

namespace airfoldex {

namespace fs = std::filesystem;

void JobContext::ReportProcessError(int number, std::string_view description) {
  session.FileDiagnostics.push_back(
      Diagnostic{"process-error", "", 0, "step " + std::to_string(step) + ": " + std::string(description)});
  if (session.File.FailureReason.empty()) session.File.FailureReason = std::string(description);
  if (number == errnum::kFormatNotAvailable) {
    if (!formatReportsShown.insert(std::string(description)).second) return;
  } else if (settings.ErrorStopsOff) {
    return;
  }
  ui.ShowMessage("Airfoldex-Process Error",
                 "Error Line:" + std::to_string(step) + " Err#" + std::to_string(number) + " " +
                     std::string(description),
                 MessageIcon::Critical, MessageButtons::Ok);
}

namespace {

bool ReportLogProblem(int error, UserInterface& ui) {
  const std::string reason = error != 0 ? std::strerror(error) : "cannot write the file";
  ui.ShowMessage(
      "Airfoldex-Write Log Problem",
      "Error:" + std::to_string(errnum::kPathFileAccess) + " Path/File access error (" + reason + ")",
      MessageIcon::Critical, MessageButtons::Ok);
  return false;
}

}  // namespace

bool ResultsLog::Append(std::string_view text, UserInterface& ui) {
  const std::string line = CleanText(text) + "\r\n";
  errno = 0;
  if (!file_) file_ = OpenForAppending(path_);
  if (file_ && std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0) {
    return true;
  }
  const int error = errno;
  Close();
  return ReportLogProblem(error, ui);
}

void ResultsLog::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool AppendLogLine(const fs::path& logPath, std::string_view text, UserInterface& ui) {
  ResultsLog log(logPath);
  return log.Append(text, ui);
}

namespace {

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

void LogTimesFromTimers(JobContext& ctx) {
  auto& s = ctx.session;
  const auto rules = ctx.timerRules();
  // The default record's end timers stop at the last sample frame: the log shows its length in
  // whole seconds, as its notation does, not the fraction of a second before it.
  const auto atEnd = [&](std::string_view id) {
    if (s.File.WholeSecondsLength <= 0 || s.Format.BlockAlign == 0 || s.File.TimersInSeconds) return false;
    const uint64_t frames = s.Layout.AudioBytes / s.Format.BlockAlign;
    for (const auto& t : s.Cart.PostTimers) {
      if (EqualsNoCase(CleanText(t.Id), id)) return frames != 0 && TimerFrames(t) == frames;
    }
    return false;
  };
  const std::string whole = NumberText(s.File.WholeSecondsLength);
  s.Log.LogIntro = NumberText(GetTimerSeconds(s.Cart, s.Format, "INT ", rules));
  const double segue = GetTimerSeconds(s.Cart, s.Format, "SEGs", rules);
  s.Log.LogSegue = atEnd("SEGs") ? whole : segue < 0 ? "0" : NumberText(segue);
  const double length = GetTimerSeconds(s.Cart, s.Format, "AUDe", rules);
  s.Log.LogLength = atEnd("AUDe") ? whole : NumberText(length);
  if (length == 0) {
    const std::string text = AudioLengthText(static_cast<uint32_t>(s.Layout.AudioBytes), s.Format, false);
    const auto colon = text.find(':');
    if (colon != std::string::npos) {
      const double minutes = ReadNumberPrefix(std::string_view(text).substr(0, colon));
      const double seconds = ReadNumberPrefix(std::string_view(text).substr(colon + 1));
      s.Log.LogLength = NumberText(minutes * 60 + seconds);
    }
  }
}

namespace {

std::string DropLeadingZero(std::string text) {
  if (!text.empty() && text.front() == '0') text.erase(0, 1);
  return text;
}

// A log value as minutes and seconds; absurd values are held at the 32-bit limits rather than
// costing the file its log line.
std::string FormattedTime(std::string_view value, bool introStyle) {
  constexpr double kLimit = std::numeric_limits<int32_t>::max();
  // Some readers leave minutes and seconds (":08", "3:00"): those are read as such, not as 0.
  const double seconds = std::clamp(TimeTextSeconds(value), -kLimit, kLimit);
  return FormatMinSec(RoundHalfEven(seconds), introStyle);
}

// One line per file, always: a control character (CR, LF, tab, junk from a damaged field) becomes a
// space, and the commas that separate the columns are taken out of the texts. A text with a quote
// is quoted the way spreadsheets do, so that a CSV reader takes it for one field.
std::string LogField(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (c == ',') continue;
    out.push_back(b < 0x20 || b == 0x7F ? ' ' : c);
  }
  if (out.find('"') == std::string::npos) return out;
  return "\"" + ReplaceAll(std::move(out), "\"", "\"\"") + "\"";
}

// A file name (and the warnings field) keeps its commas: it is quoted the way spreadsheets do, so a
// CSV reader gives back the same text. Bytes that are not UTF-8 are taken as Windows-1252
// characters; control characters become spaces.
std::string LogName(std::string_view name) {
  std::string out;
  for (const char c : ValidUtf8(name)) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(b < 0x20 || b == 0x7F ? ' ' : c);
  }
  if (out.find_first_of(",\"") == std::string::npos) return out;
  return "\"" + ReplaceAll(std::move(out), "\"", "\"\"") + "\"";
}

}  // namespace

void SetLogEndingAfterConversion(Session& session) {
  session.Log.LogEnding = Contains(session.Cart.UserDef.view(), 'C') ? "C" : "F";
}

void ComputeLogValues(JobContext& ctx) {
  auto& s = ctx.session;
  const SourceSystem& source = ctx.source();
  if (s.Flags.CartFound || s.File.RecordBuilt) {
    if (source.maestroLog) {
      const auto& intro = s.Maestro.Intro;
      s.Log.LogIntro = intro.size() > 3 ? intro.substr(intro.size() - 3) : intro;
      s.Log.LogSegue = DropLeadingZero(s.Maestro.Segue);
      s.Log.LogLength = DropLeadingZero(s.Maestro.Length);
    } else {
      LogTimesFromTimers(ctx);
    }
    // Some systems keep two characters before the timing notation ("xx:05/3:00/C"); the log
    // shows the notation without them.
    std::string userDef(s.Cart.UserDef.view());
    if (userDef[2] == ':') userDef = userDef.substr(2);
    s.File.LogUserDef = CleanText(userDef);
    s.Log.LogEnding = Contains(userDef, 'C') ? "C" : "F";
  } else if (source.plainWav && s.Flags.AirForceFound) {
    LogTimesFromTimers(ctx);
    s.Log.LogEnding = Contains(s.Cart.UserDef.view(), 'F') ? "F" : "C";
  }
}

namespace {

// The values of a file's log line, each as the line shows it (UTF-8, commas taken out).
struct LogLineValues {
  std::string dest, src, cut, title, artist, userDef, intro, segue, length, ending;
};

LogLineValues LineValues(const JobContext& ctx, bool success) {
  const auto& s = ctx.session;
  const SourceSystem& source = ctx.source();
  LogLineValues v;
  // A record without a cut number logs the source name without its extension, as the name reads
  // (the log is UTF-8: a name outside Windows-1252 does not become question marks).
  std::string cutId = Cp1252ToUtf8(CleanText(s.Cart.CutID));
  if (cutId.empty()) {
    const std::string& name = s.File.FileName;
    cutId = CleanText(ValidUtf8(name.size() > 4 ? name.substr(0, name.size() - 4) : std::string()));
  }
  // A decoded MP3 is logged under the name of the WAV written for it.
  std::string destination = PathUtf8(s.File.DestinationPath);
  if (success && !source.maestroLog) {
    destination = ReplaceAll(ReplaceAll(std::move(destination), ".mp3", ".wav"), ".MP3", ".wav");
  }
  // A file of a subfolder is logged with its folder: the same name may be in two of them.
  const std::string folder = s.File.Subfolder.empty() ? std::string() : s.File.Subfolder + "/";
  v.dest = LogName(folder + PathUtf8(Utf8Path(destination).filename()));
  v.src = LogName(folder + PathUtf8(s.File.SourcePath.filename()));
  v.cut = LogField(cutId);
  // The line shows what the destination carries: where Windows-1252 lacked characters of a
  // source's Unicode text, the warnings give the text whole.
  v.title = LogField(Cp1252ToUtf8(CleanText(s.Cart.Title)));
  v.artist = LogField(Cp1252ToUtf8(CleanText(s.Cart.Artist)));
  v.userDef = LogField(Cp1252ToUtf8(s.File.LogUserDef ? *s.File.LogUserDef : CleanText(s.Cart.UserDef)));

  // Some systems' logs carry the times as the readers left them rather than as minutes and seconds.
  const bool rawTimes =
      success && (source.logTimes == LogTimes::AsRead ||
                  (source.logTimes == LogTimes::AsReadIntoXmldat && ctx.target().writesXmldat));
  if (rawTimes) {
    v.intro = LogField(Cp1252ToUtf8(s.Log.LogIntro));
    v.segue = LogField(Cp1252ToUtf8(s.Log.LogSegue));
    v.length = LogField(Cp1252ToUtf8(s.Log.LogLength));
  } else {
    v.intro = FormattedTime(s.Log.LogIntro, true);
    v.segue = FormattedTime(s.Log.LogSegue, false);
    v.length = FormattedTime(s.Log.LogLength, false);
  }
  v.ending = LogField(s.Log.LogEnding);
  return v;
}

}  // namespace

std::string FailureReasonOf(const Session& s) {
  return s.File.FailureReason.empty() ? "the conversion did not finish" : s.File.FailureReason;
}

std::string BuildOutcomeLine(const JobContext& ctx, bool success) {
  const auto& settings = ctx.settings;
  // "Log Failures Only" keeps the failures: a person who asks for them gets them.
  if (success && settings.LogFailuresOnly) return {};
  const LogLineValues v = LineValues(ctx, success);
  // The thirteenth field tells why: a failure's reason, or a success's warnings.
  std::vector<std::string> why = FileWarnings(ctx.session);
  if (!success) why.insert(why.begin(), FailureReasonOf(ctx.session));
  return std::string(success ? "SUCCESS," : "FAILED,") + v.dest + "," + v.src + "," + v.cut + "," + v.title +
         "," + v.artist + "," + v.userDef + "," + v.intro + "," + v.segue + "," + v.length + "," + v.ending +
         "," + GeneralDateText(ctx.clock.Now()) + "," + LogName(JoinTexts(why, "; "));
}

WrittenRecord DescribeRecord(const JobContext& ctx) {
  const auto& s = ctx.session;
  WrittenRecord r;
  for (const auto& f : s.File.WrittenFiles) r.files.push_back(PathUtf8(f.filename()));
  // The times as minutes and seconds whatever the log line shows.
  const LogLineValues v = LineValues(ctx, false);
  // The cut the destination carries (the log falls back to the name where there is none).
  r.cut = Cp1252ToUtf8(CleanText(s.Cart.CutID));
  r.intro = FormattedTime(s.Log.LogIntro, false);  // "0:08", as segue and length read
  r.title = Cp1252ToUtf8(CleanText(s.Cart.Title));
  r.artist = Cp1252ToUtf8(CleanText(s.Cart.Artist));
  r.userDef = v.userDef;
  r.segue = v.segue;
  r.length = v.length;
  // A record without an end timer: the audio's own length.
  if (ReadNumberPrefix(s.Log.LogLength) == 0 && s.Format.AvgBytesPerSec != 0) {
    r.length = FormatMinSec(RoundHalfEven(static_cast<double>(s.Layout.AudioBytes) / s.Format.AvgBytesPerSec),
                            false);
  }
  r.ending = v.ending;
  r.startDate = Cp1252ToUtf8(CleanText(s.Cart.StartDate));
  r.endDate = Cp1252ToUtf8(CleanText(s.Cart.EndDate));
  for (const auto& c : s.Layout.Chunks) r.sourceChunks.push_back(ChunkKind(c));
  r.destinationChunks = s.File.DestinationChunks;
  return r;
}

std::string FlushFailureText(std::string_view reason) {
  return "the system reported a failed write on the destination's disk (" + std::string(reason) +
         "): check the written files before they are used";
}

std::string FlushFailureLine(std::string_view reason, const LocalDateTime& now) {
  return "WARNING," + LogName(FlushFailureText(reason)) + "," + GeneralDateText(now);
}

std::string SummaryDetails(const JobOutcome& outcome, const JobSettings& settings) {
  std::vector<std::string> parts;
  if (!outcome.FlushFailed.empty()) parts.push_back(FlushFailureText(outcome.FlushFailed));
  if (outcome.Unchanged > 0) {
    parts.push_back(std::to_string(outcome.Unchanged) + (outcome.Unchanged == 1 ? " file" : " files") +
                    " unchanged since converted into this destination: not converted again");
  }
  if (outcome.Warned > 0) {
    parts.push_back(std::to_string(outcome.Warned) + " of the passed files with warnings");
  }
  if (settings.Verify && !settings.DryRun) {
    parts.push_back(CanVerify(settings.ToCode)
                        ? std::to_string(outcome.Verified) + " read back and found as written"
                        : "the files of this target cannot be read back: not verified");
  }
  if (settings.DryRun) parts.push_back("Preview: nothing was written");
  return JoinTexts(parts, "; ");
}

bool LogOutcome(JobContext& ctx, bool success, ResultsLog& log) {
  const std::string line = BuildOutcomeLine(ctx, success);
  return line.empty() || log.Append(line, ctx.ui);
}

std::string CopyToFailedFolder(const fs::path& sourceFolder, std::string_view fileName) {
  std::error_code ec;
  const fs::path failed = sourceFolder / "FAILED";
  // A link named FAILED would send the copies elsewhere; a file of that name holds none.
  const fs::file_status status = fs::symlink_status(failed, ec);
  if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_directory(status))) {
    return "FAILED in the source folder is not a folder but a link or a file: no copy made";
  }
  ec.clear();
  if (!fs::exists(status) && !fs::create_directory(failed, ec) && ec) {
    return "the FAILED folder cannot be made: " + ec.message();
  }
  // A new file under a temporary name, renamed over whatever holds the name: a link planted there
  // is replaced, never written through.
  const fs::path target = failed / Utf8Path(fileName);
  std::FILE* in = OpenForReading(sourceFolder / Utf8Path(fileName));
  if (!in) return std::string("the source cannot be read for its FAILED copy: ") + std::strerror(errno);
  fs::path temporary;
  std::FILE* out = nullptr;
  for (int attempt = 0; !out && attempt < 8; ++attempt) {
    temporary = TemporaryPathFor(target, attempt);
    out = CreateNewFile(temporary);
  }
  if (!out) {
    const std::string why = std::strerror(errno);
    std::fclose(in);
    return "the FAILED copy cannot be created: " + why;
  }
  // A file system that shares blocks makes the copy of a large source cost no space.
  bool ok = true;
  if (!CloneFileContents(out, in)) {
    std::string buffer(1 << 20, '\0');
    for (std::size_t n; ok && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
      ok = std::fwrite(buffer.data(), 1, n, out) == n;
    }
  }
  ok = ok && !std::ferror(in);
  const std::string why = std::strerror(errno);
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  if (ok) fs::rename(temporary, target, ec);
  if (!ok || ec) {
    fs::remove(temporary, ec);
    return "the FAILED copy cannot be written: " + (ok ? ec.message() : why);
  }
  return {};
}

void RemoveEmptyFailedFolder(const fs::path& sourceFolder) {
  std::error_code ec;
  const fs::path failed = sourceFolder / "FAILED";
  if (fs::is_directory(failed, ec) && fs::is_empty(failed, ec)) fs::remove(failed, ec);
}

std::string GeneralDateText(const LocalDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d/%d/%04d", t.month, t.day, t.year);
  std::string out = buf;
  if (t.hour == 0 && t.minute == 0 && t.second == 0) return out;
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  std::snprintf(buf, sizeof buf, " %d:%02d:%02d %s", hour12, t.minute, t.second, t.hour < 12 ? "AM" : "PM");
  return out + buf;
}

}  // namespace airfoldex

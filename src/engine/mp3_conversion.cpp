// The conversion steps of sources whose audio is not a WAV: MP3 files (the ID3 values, the decoding
// into a temporary WAV beside the destination, the record from both, the destination assembly with
// that WAV as its source) and Maestro .daf files (their PCM audio copied after the header, their
// MPEG audio decoded).

#include <algorithm>
#include <chrono>
#include <functional>
#include <system_error>

#include "engine/acquisition.h"
#include "engine/assembly.h"
#include "engine/mp3_prefetch.h"
#include "engine/results_log.h"
#include "engine/steps.h"
#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "model/time_text.h"
#include "mp3/id3_bridge.h"
#include "mp3/mp3_decoder.h"
#include "riff/staged_file.h"
#include "riff/wav.h"
#include "sidecars/daf_header.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The destination's name without ".mp3" and ".wav" (in any letter case: ".Mp3" too) and the folder.
std::string CutIdOf(const fs::path& destination) {
  std::string name = PathUtf8(destination.filename());
  for (const std::string_view ext : {".mp3", ".wav"}) {
    for (std::size_t at = ToLowerAscii(name).find(ext); at != std::string::npos;
         at = ToLowerAscii(name).find(ext, at)) {
      name.erase(at, ext.size());
    }
  }
  return name;
}

// The WAV written for an MP3: its name with ".mp3" (either case) made ".wav".
fs::path WavOf(const fs::path& destination) {
  std::string name = ReplaceAll(ReplaceAll(PathUtf8(destination.filename()), ".mp3", ".wav"), ".MP3", ".wav");
  fs::path wav = destination.parent_path() / Utf8Path(name);
  if (!EndsWithNoCase(name, ".wav")) wav.replace_extension(".wav");
  return wav;
}

// The decoded WAV waits under a temporary name of ours beside the destination, which a later run's
// clean-up knows should a killed run leave it behind.
// A preview writes nothing into the destination folder: its decoded WAV waits in the system's
// temporary folder.
fs::path TemporaryWavFor(const fs::path& wav, bool preview) {
  std::error_code ec;
  fs::path candidate;
  const fs::path folder = preview ? fs::temp_directory_path(ec) : fs::path();
  for (int attempt = 0; attempt < 16; ++attempt) {
    candidate = TemporaryPathFor(wav, attempt);
    if (preview) candidate = folder / candidate.filename();
    if (!fs::exists(candidate, ec)) break;
  }
  return candidate;
}

// The tag's texts as Unicode, for the checks of what the 8-bit record keeps of them.
void NoteId3Origins(Session& s, const std::string& cutId) {
  s.NoteOrigin("artist", s.Id3.Artist);
  s.NoteOrigin("title", s.Id3.Title);
  s.NoteOrigin("category", s.Id3.GenreText);
  s.NoteOrigin("cut", cutId);
}

void ShowMp3Message(JobContext& ctx, const std::string& text) {
  ctx.ui.ShowMessage("Airfoldex", text, MessageIcon::None, MessageButtons::Ok);
}

// The record of a decoded MP3: the default record in its MP3 form, then the tag's texts.
void BuildMp3Record(JobContext& ctx, const std::string& cutId) {
  auto& s = ctx.session;
  DefaultCartInputs in;
  in.Format = s.Format;
  in.DataSize = s.Layout.AudioBytes;
  in.Style = DefaultCartStyle::Mp3;
  // The record is 8-bit text: the tag's values as Windows-1252 holds them.
  in.Id3Intro = Utf8ToCp1252(s.Id3.Intro);
  in.Id3Segue = Utf8ToCp1252(s.Id3.SecTone);
  in.Id3Ending = Utf8ToCp1252(s.Id3.Fade);
  in.Id3Year = Utf8ToCp1252(s.Id3.Year);
  const DefaultCartResult built = BuildDefaultCart(s.Cart, in, true);
  s.File.WholeSecondsLength = built.WholeLength;
  if (!built.Ok) ctx.Note("default-record", "the default record stops early: " + built.Problem);
  SetFixedTextNulPadded(s.Cart.Artist, Utf8ToCp1252(s.Id3.Artist));
  SetFixedTextNulPadded(s.Cart.Title, Utf8ToCp1252(s.Id3.Title));
  SetFixedTextNulPadded(s.Cart.Category, Utf8ToCp1252(s.Id3.GenreText));
  SetFixedTextNulPadded(s.Cart.CutID, Utf8ToCp1252(cutId));
  NoteId3Origins(s, cutId);
}

// The log times of an MP3 source: from the ID3 intro and secondary tone where the tag has them.
void SetMp3LogTimes(JobContext& ctx) {
  auto& s = ctx.session;
  if (s.Id3.Intro.empty() && s.Id3.SecTone.empty()) {
    LogTimesFromTimers(ctx);
    return;
  }
  LogTimesFromTimers(ctx);  // the length, with its fall-back to the audio's length
  const double length = ReadNumberPrefix(s.Log.LogLength);
  s.Log.LogIntro = NumberText(ReadNumberPrefix(s.Id3.Intro) / 1000);
  s.Log.LogSegue = NumberText(length - RoundUp(ReadNumberPrefix(s.Id3.SecTone) / 1000));
}

}  // namespace

namespace {

// The assembly writes `written`, whose name the target's steps see (a sidecar, a cut number from
// the name); a failed file keeps its own name in the log.
void AssembleUnderName(JobContext& ctx, const fs::path& audio, fs::path written) {
  auto& s = ctx.session;
  struct NameWhileWriting {
    FileState& file;
    fs::path own;
    ~NameWhileWriting() {
      if (!file.FileResult) file.DestinationPath = own;
    }
  } name{s.File, s.File.DestinationPath};
  s.File.DestinationPath = written;
  s.File.FileResult = AssembleDestination(ctx, audio, written) == -1;
  // A target that names the file itself (a packed name) changed `written`: the log and the
  // report name the file that is there.
  s.File.DestinationPath = written;
}

// MPEG audio decoded into a temporary WAV beside the destination (removed on every way out of
// the file), identified as the source of the assembly, given its record by `record`, and
// assembled as `written`. The original file stays open as s.Original: the destination takes its
// times.
void DecodeAndAssemble(JobContext& ctx, const Mp3Stream& stream, const fs::path& written,
                       const std::function<void()>& record,
                       const std::function<void(const std::string&)>& fail) {
  auto& s = ctx.session;
  const SourceFile& source = *s.Original;
  // Decoded ahead on a worker, or here and now.
  std::optional<PrefetchedMp3> ahead;
  if (ctx.prefetch) ahead = ctx.prefetch->Take(s.File.Place, s.File.SourcePath, [&] { ctx.ui.YieldToUi(); });
  std::error_code gone;
  if (ahead && !fs::is_regular_file(ahead->wav, gone)) ahead.reset();  // removed meanwhile: decoded here
  const fs::path wva = ahead ? ahead->wav : TemporaryWavFor(written, ctx.settings.DryRun);
  struct Cleanup {
    fs::path path;
    std::unique_ptr<SourceFile>& reading;
    ~Cleanup() {
      reading.reset();  // closed first: an open file cannot be removed everywhere
      std::error_code ec;
      fs::remove(path, ec);
    }
  } cleanup{wva, s.Source};

  auto lastTurn = std::chrono::steady_clock::now();
  const auto progress = [&](uint64_t done, uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTurn < std::chrono::milliseconds(50) && done < total) return;
    lastTurn = now;
    ctx.ui.SetFileProgress(total ? static_cast<int>(done * 100 / total) : 100, 100);
    ctx.ui.YieldToUi();
  };
  const Mp3Decoding decoded = ahead ? ahead->decoding : DecodeMp3ToWav(source, stream, wva, progress);
  ctx.ui.SetFileProgress(0, 100);
  ctx.ui.YieldToUi();
  if (decoded.destinationFault) {
    // A full or read-only destination is no fault of the source: the driver stops the job.
    s.File.FailureReason = decoded.problem;
    s.File.DestinationFault = decoded.problem;
    ctx.Note("destination-failed", decoded.problem);
    return;
  }
  if (!decoded.ok) return fail(decoded.problem);

  // The decoded WAV is the source of the assembly from here on.
  s.Source = std::make_unique<SourceFile>(wva);
  if (!IdentifyWav(*s.Source, s.Format, s.Layout, &s.FileDiagnostics)) {
    return fail("the decoded WAV cannot be read back");
  }
  s.Flags.WavIdentified = true;
  record();
  AssembleUnderName(ctx, wva, written);
}

// The seconds that a Maestro record keeps in its timers, as the sample frames every cart chunk holds.
void MaestroTimersToFrames(Session& s) {
  if (!s.File.TimersInSeconds) return;
  for (auto& t : s.Cart.PostTimers) {
    if (!CleanText(t.Id).empty())
      t.Value = RoundHalfEven(static_cast<double>(t.Value) * s.Format.SamplesPerSec);
  }
  s.File.TimersInSeconds = false;
}

}  // namespace

void ConvertMp3(JobContext& ctx) {
  auto& s = ctx.session;
  s.File.FileResult = false;
  // Opened once, for the TXXX frames at its start, the decoding and the times of the destination.
  s.Original = std::make_unique<SourceFile>(s.File.SourcePath);
  const SourceFile& source = *s.Original;
  // The tag first: a tag that cannot be read is reported, and the audio is still converted.
  ctx.Guard(18, [&] { s.Id3 = ReadMp3Id3Values(source); });
  ctx.step = 18;
  ctx.ui.YieldToUi();

  const fs::path destination = s.File.DestinationPath;  // the destination folder and the source's name
  const std::string cutId = CutIdOf(destination);
  SetFixedTextNulPadded(s.Cart.CutID, Utf8ToCp1252(cutId));

  const auto failWith = [&](const std::string& message, const std::string& reason) {
    if (!message.empty()) ShowMp3Message(ctx, message);
    s.File.FailureReason = reason.empty() ? message : message + " (" + reason + ")";
    ctx.Note("mp3", s.File.FailureReason);
  };

  std::error_code ec;
  if (!fs::exists(s.File.SourcePath, ec)) return failWith("Input file not found in routine MP3toWAV.", "");
  if (!source.open()) return failWith("Error -1 occured in routine MP3toWAV.", "the file cannot be read");
  if (source.size() >= kMp3SizeLimit) return failWith("File too big", "");
  DecodeAndAssemble(
      ctx, DescribeMp3(source), WavOf(destination), [&] { BuildMp3Record(ctx, cutId); },
      [&](const std::string& problem) { failWith("Error during the conversion", problem); });
  SetMp3LogTimes(ctx);
}

std::optional<Mp3Stream> DafMpegStream(const SourceFile& file, uint64_t dataSize) {
  const uint64_t start = kDafHeaderSize;
  if (!file.open() || file.size() <= start) return std::nullopt;
  const uint64_t held = file.size() - start;
  const uint64_t audio = dataSize != 0 ? std::min(dataSize, held) : held;
  const std::string head = file.Read(start, 2);
  if (head.size() != 2 || static_cast<unsigned char>(head[0]) != 0xFF ||
      static_cast<unsigned char>(head[1]) < 0xE0)
    return std::nullopt;
  return DescribeMp3Range(file, start, start + audio);
}

void ConvertDaf(JobContext& ctx) {
  auto& s = ctx.session;
  s.File.FileResult = false;
  const auto fail = [&](const std::string& reason) {
    s.File.FailureReason = reason;
    ctx.Note("daf", reason);
  };
  if (!s.Source || !s.Source->open()) return fail("the .daf file cannot be read");
  // The audio follows the header, as long as the header says where the file holds that much.
  const uint64_t start = kDafHeaderSize;
  if (s.Source->size() <= start) return fail("the .daf file holds no audio after its header");
  const uint64_t held = s.Source->size() - start;
  const uint64_t audio = s.Layout.DataSize != 0 ? std::min<uint64_t>(s.Layout.DataSize, held) : held;
  if (!ApplyTextReplacementsToDestination(ctx)) return;  // as for a WAV source
  fs::path written = s.File.DestinationPath;
  written.replace_extension(".wav");

  // MPEG audio is decoded like an MP3.
  if (const auto stream = DafMpegStream(*s.Source, s.Layout.DataSize)) {
    s.Original = std::move(s.Source);
    if (!stream->ok) return fail("the MPEG audio of the .daf file cannot be converted: " + stream->problem);
    DecodeAndAssemble(
        ctx, *stream, written, [&] { MaestroTimersToFrames(s); },
        [&](const std::string& problem) {
          fail("the MPEG audio of the .daf file cannot be decoded: " + problem);
        });
    return;
  }
  // Linear PCM is copied as it stands; other codings are not carried into a WAV.
  const uint16_t bits = s.Format.BitsPerSample;
  if (bits != 8 && bits != 16) {
    return fail("the audio of the .daf file is coded in " + std::to_string(bits) +
                "-bit samples, which this version cannot carry into a WAV");
  }
  WaveFormat& f = s.Format;
  f.FormatTag = 1;
  f.BlockAlign = static_cast<uint16_t>(f.Channels * bits / 8);
  f.AvgBytesPerSec = f.SamplesPerSec * f.BlockAlign;
  s.Layout = WavLayout{};
  s.Layout.FmtFound = true;
  s.Layout.DataOffset = start - 8;  // where a data chunk's header would be
  s.Layout.AudioBytes = audio - audio % f.BlockAlign;
  s.Layout.DataSize = static_cast<uint32_t>(std::min<uint64_t>(s.Layout.AudioBytes, UINT32_MAX));
  s.Flags.WavIdentified = true;
  MaestroTimersToFrames(s);
  AssembleUnderName(ctx, s.File.SourcePath, written);
}

void ReadMp3ForReport(JobContext& ctx) {
  auto& s = ctx.session;
  const SourceFile source(s.File.SourcePath);
  s.Id3 = ReadMp3Id3Values(source);
  const std::string cutId = CutIdOf(s.File.DestinationPath);
  SetFixedTextNulPadded(s.Cart.CutID, Utf8ToCp1252(cutId));
  // The times come from the frame headers, which give the length the decoding would write
  // without decoding: the record is the one a conversion builds.
  const Mp3Measure measured =
      source.open() && source.size() < kMp3SizeLimit ? MeasureMp3(source, DescribeMp3(source)) : Mp3Measure{};
  if (!measured.ok) {
    if (!measured.problem.empty()) ctx.Note("mp3", "the length of the audio is unknown: " + measured.problem);
    SetFixedTextNulPadded(s.Cart.Artist, Utf8ToCp1252(s.Id3.Artist));
    SetFixedTextNulPadded(s.Cart.Title, Utf8ToCp1252(s.Id3.Title));
    SetFixedTextNulPadded(s.Cart.Category, Utf8ToCp1252(s.Id3.GenreText));
    NoteId3Origins(s, cutId);
    return;
  }
  s.Format = measured.format;
  s.Layout = WavLayout{};
  s.Layout.FmtFound = true;
  s.Layout.AudioBytes = measured.frames * measured.format.BlockAlign;
  s.Layout.DataSize = static_cast<uint32_t>(std::min<uint64_t>(s.Layout.AudioBytes, UINT32_MAX));
  BuildMp3Record(ctx, cutId);
  SetMp3LogTimes(ctx);
}

}  // namespace airfoldex

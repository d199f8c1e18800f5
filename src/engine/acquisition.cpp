#include "engine/acquisition.h"

#include <cmath>
#include <optional>

#include "engine/sources_ahead.h"
#include "engine/steps.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "model/time_text.h"
#include "naming/file_naming.h"
#include "riff/air.h"
#include "riff/ape.h"
#include "riff/av10.h"
#include "riff/bytes.h"
#include "riff/cart.h"
#include "riff/default_cart.h"
#include "riff/disp.h"
#include "riff/id3_chunk.h"
#include "riff/list_info.h"
#include "riff/rdxl.h"
#include "riff/scot.h"
#include "riff/source_file.h"
#include "riff/wav.h"
#include "sidecars/daf_header.h"
#include "sidecars/enco_database.h"
#include "sidecars/media_item.h"
#include "sidecars/packed_name.h"
#include "sidecars/xmldat.h"

namespace airfoldex {

namespace fs = std::filesystem;

ListInfoRecordInputs CurrentListInfoInputs(const JobContext& ctx) {
  ListInfoRecordInputs in;
  in.format = ctx.session.Format;
  in.dataSize = static_cast<uint32_t>(std::min<uint64_t>(ctx.session.Layout.AudioBytes, UINT32_MAX));
  in.fileName = ctx.session.File.FileName;
  in.timerRules = ctx.timerRules();
  in.fromMp3 = ctx.source().files == SourceFiles::Mp3;
  return in;
}

bool BuildDefaultRecord(JobContext& ctx, bool id3Form) {
  auto& s = ctx.session;
  DefaultCartInputs in;
  in.Format = s.Format;
  in.DataSize = s.Layout.AudioBytes;
  in.Style = ctx.source().defaultCart;
  in.TimerRules = ctx.timerRules();
  in.ListFound = s.Flags.ListFound;
  in.ScotFound = s.Flags.ScotFound;
  in.Isrf = s.ListInfo.Get("ISRF");
  in.Imed = s.ListInfo.Get("IMED");
  const DefaultCartResult result = BuildDefaultCart(s.Cart, in, id3Form);
  s.File.WholeSecondsLength = result.WholeLength;
  if (!result.Ok) ctx.Note("default-record", "the default record stops early: " + result.Problem);
  if (in.Style == DefaultCartStyle::Maestro) {
    s.Maestro = {result.MaestroIntro, result.MaestroSegue, result.MaestroLength};
  }
  return result.Ok;
}

namespace {

void FailFile(JobContext& ctx) {
  ctx.session.File.FileResult = false;
  ctx.session.File.FileResultSet = true;
}

void FailUnidentified(JobContext& ctx) {
  // The reader that gave up says why, where it did: its first note is the cause.
  auto& s = ctx.session;
  s.File.FailureReason = "Can't identify WAV file.";
  if (!s.FileDiagnostics.empty()) s.File.FailureReason += " (" + s.FileDiagnostics.front().text + ")";
  if (!ctx.settings.ErrorStopsOff) {
    ctx.ShowFileMessage("WARNING!", "Can't identify WAV file.",
                        s.FileDiagnostics.empty() ? std::string() : s.FileDiagnostics.front().text);
  }
  FailFile(ctx);
}

// The header of a Maestro .daf source: the audio length and format, and over the default record
// the texts it carries. The file is never identified as a WAV.
void ReadDafSource(JobContext& ctx, const SourceFile& file) {
  auto& s = ctx.session;
  const DafHeader header = ParseDafHeader(file.Read(0, kDafHeaderSize));
  s.Layout.DataSize = DafDataLength(header);
  s.Layout.AudioBytes = s.Layout.DataSize;
  s.Format = DafWaveFormat(header.Flags, s.Format);

  DefaultCartInputs in;
  in.Format = s.Format;
  in.DataSize = s.Layout.DataSize;
  in.Style = ctx.source().defaultCart;
  in.DafIntroSeconds = ReadNumberPrefix(CleanText(header.IntroText));
  const DefaultCartResult built = BuildDefaultCart(s.Cart, in, false);
  if (!built.Ok) ctx.Note("default-record", "the default record stops early: " + built.Problem);
  s.Maestro = {built.MaestroIntro, built.MaestroSegue, built.MaestroLength};
  s.File.TimersInSeconds = true;
  s.File.RecordBuilt = true;  // the log shows the header's times, whether the file is converted or reported
  ApplyDafTexts(header, s.Cart);
}

// The APE values into the record: artist, title, timers in whole seconds, and the timing notation.
void ApplyApe(JobContext& ctx) {
  auto& s = ctx.session;
  auto& r = s.Cart;
  SetFixedTextNulPadded(r.Artist, s.Ape.Artist);
  SetFixedTextNulPadded(r.Title, s.Ape.Title);
  const auto seconds = [](const std::string& ms) {
    return NumberText(RoundHalfEven(ReadNumberPrefix(ms) / 1000));
  };
  SetTimer(r, s.Format, "AUDe", seconds(s.Ape.Duration), false);
  SetTimer(r, s.Format, "SEGe", seconds(s.Ape.Duration), false);
  SetTimer(r, s.Format, "SEGs", seconds(s.Ape.Segue), false);
  SetTimer(r, s.Format, "INT ", seconds(s.Ape.Intro), false);
  const auto rules = ctx.timerRules();
  const double intro = GetTimerSeconds(r, s.Format, "INT ", rules);
  double segue = GetTimerSeconds(r, s.Format, "SEGs", rules);
  if (segue == 0) segue = GetTimerSeconds(r, s.Format, "AUDe", rules);
  SetFixedTextNulPadded(r.UserDef, FormatMinSec(RoundHalfEven(intro), true) + "/" +
                                       FormatMinSec(RoundHalfEven(segue), false) + "/C");
  s.File.RecordBuilt = true;
}

// The texts of the cart chunk as read (the item's texts and its level), laid over a record built
// by other rules: over the default record where the chunk holds a text, over a LIST/INFO record
// only where that record has none.
void KeepCartChunkTexts(JobContext& ctx, bool onlyWhereEmpty) {
  auto& s = ctx.session;
  if (!s.CartChunk) return;
  const CartRecord& read = *s.CartChunk;
  CartRecord& record = s.Cart;
  const auto keep = [onlyWhereEmpty](const auto& from, auto& to) {
    if (!CleanText(from).empty() && (!onlyWhereEmpty || CleanText(to).empty())) to = from;
  };
  // The same field of both records: visited side by side by name.
  VisitCartFields(record, [&](const CartField& field, auto& to) {
    using Field = std::decay_t<decltype(to)>;
    if constexpr (!std::is_same_v<Field, int32_t>) {
      if (field.role != CartFieldRole::ItemText) return;
      VisitCartFields(read, [&](const CartField& other, const auto& from) {
        if constexpr (std::is_same_v<std::decay_t<decltype(from)>, Field>) {
          if (other.name == field.name) keep(from, to);
        }
      });
    }
  });
  if (record.LevelReference == 0) record.LevelReference = read.LevelReference;
}

// A record rebuilt from LIST/INFO keeps what the cart chunk said where LIST/INFO says nothing; the
// file name stands in for a missing TREF, but a cut number from the cart chunk is better.
// A record rebuilt from a store that holds no air dates (LIST/INFO, av10) keeps the cart chunk's
// instead of the defaults.
void KeepCartChunkDates(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.CartChunk) return;
  const auto keep = [](const auto& from, auto& to) {
    if (!CleanText(from).empty()) to = from;
  };
  keep(s.CartChunk->StartDate, s.Cart.StartDate);
  keep(s.CartChunk->StartTime, s.Cart.StartTime);
  keep(s.CartChunk->EndDate, s.Cart.EndDate);
  keep(s.CartChunk->EndTime, s.Cart.EndTime);
}

void KeepCartChunkTextsUnderListRecord(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.CartChunk) return;
  KeepCartChunkTexts(ctx, /*onlyWhereEmpty=*/true);
  if (CleanText(s.ListInfo.Get("TREF")).empty() && !CleanText(s.CartChunk->CutID).empty()) {
    s.Cart.CutID = s.CartChunk->CutID;
  }
  KeepCartChunkDates(ctx);  // LIST/INFO holds no air dates
}

// The LIST/INFO values a record is rebuilt from, with the cart chunk's intro and segue where the
// list holds none: the rebuild keeps what only the cart chunk said.
ListInfoValues ListValuesOverCart(const JobContext& ctx) {
  const auto& s = ctx.session;
  ListInfoValues values = s.ListInfo;
  if (!s.CartChunk) return values;
  const auto seconds = [&](std::string_view id) {
    return GetTimerSeconds(*s.CartChunk, s.Format, id, ctx.timerRules());
  };
  const auto milliseconds = [](double t) { return std::to_string(RoundHalfEven(t * 1000)); };
  if (CleanText(values.Get("ISRF")).empty() && seconds("INT ") > 0) {
    values.Set("ISRF", milliseconds(seconds("INT ")));
  }
  if (CleanText(values.Get("IMED")).empty() && seconds("SEGs") > 0 && seconds("SEGe") > seconds("SEGs")) {
    values.Set("IMED", milliseconds(seconds("SEGe") - seconds("SEGs")));
  }
  return values;
}

void SetLogTimes(LogValues& log, const LogValues& from) {
  log.LogIntro = from.LogIntro;
  log.LogSegue = from.LogSegue;
  log.LogEnding = from.LogEnding;
  log.LogLength = from.LogLength;
}

void RebuildFromListInfo(JobContext& ctx) {
  auto& s = ctx.session;
  ListInfoRecord built =
      BuildCartFromListInfo(ListValuesOverCart(ctx), s.Disp, CurrentListInfoInputs(ctx), &s.FileDiagnostics);
  s.Cart = std::move(built.record);
  SetLogTimes(s.Log, built.log);
  KeepCartChunkTextsUnderListRecord(ctx);
}

double AudioSeconds(const Session& s) {
  return s.Format.AvgBytesPerSec ? static_cast<double>(s.Layout.AudioBytes) / s.Format.AvgBytesPerSec : 0;
}

// The Storq/Air Force block: the one an AIR layout starts with (unless the target rebuilds the
// record from LIST/INFO), else a trailer near the end of the file. It fills the record.
void ReadAirRecord(JobContext& ctx, bool recordFromList) {
  auto& s = ctx.session;
  if (!s.Source) return;
  std::optional<uint64_t> at;
  if (s.Flags.AirForceFound && !recordFromList) {
    at = static_cast<uint64_t>(s.Layout.PrefixOffset);
  } else {
    at = FindAirTrailer(*s.Source, &s.FileDiagnostics);
    s.Flags.AirForceFound = at.has_value();
  }
  if (!at) return;
  s.Air = ReadAirRecordAt(*s.Source, *at);
  if (s.Air && BuildCartFromAir(*s.Air, s.Cart, s.Format, s.Layout.AudioBytes, &s.FileDiagnostics)) {
    s.File.RecordBuilt = true;  // the log shows the times of this record
  }
}

// Metadata from the source file's name, by the source naming rules.
void ApplySourceFileName(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.Flags.WavIdentified) return;  // an MP3 or .daf source keeps what it has
  const double seconds =
      s.Format.AvgBytesPerSec ? static_cast<double>(s.Layout.AudioBytes) / s.Format.AvgBytesPerSec : 0;
  ReadSourceFileName(Utf8ToCp1252(s.File.FileName), ctx.settings.SourceNaming, s.Cart, s.Format,
                     RoundUp(seconds), &s.FileDiagnostics);
}

// A PlayItLive list is read again when it changed since it was last read (another program may
// write it while the job runs); an unchanged list is not read for every file again.
void LoadPilCsv(JobContext& ctx) {
  const auto& settings = ctx.settings;
  const fs::path csv = UserPath(settings.SourceFolder) / Utf8Path(settings.CsvMetadataFile);
  std::error_code ec;
  const auto time = fs::last_write_time(csv, ec);
  const auto size = fs::file_size(csv, ec);
  if (ec || (time == ctx.csvReadTime && size == ctx.csvReadSize)) return;
  ctx.ui.SetStatusText("Loading PIL CSV file into memory. Please wait...");
  const CsvLoadResult loaded = LoadCsvFile(csv, CsvLayout::Pil, settings.CsvPrefix, ctx.csvRows);
  if (!loaded.ok) ctx.Note("csv-unreadable", "the PlayItLive list cannot be read again: " + loaded.error);
  ctx.csvReadTime = time;
  ctx.csvReadSize = size;
  ctx.ui.SetStatusText("Idle...");
}

// A scot chunk fills a record that no cart chunk gave, and the log times.
void ApplyScotRecord(JobContext& ctx) {
  auto& s = ctx.session;
  const ScotCartInputs in{s.Format,
                          static_cast<uint32_t>(std::min<uint64_t>(s.Layout.AudioBytes, UINT32_MAX)),
                          Utf8ToCp1252(s.File.BaseKey)};
  SetLogTimes(s.Log, ApplyScotToCart(s.Scot, s.Cart, in));
  // The chunk's air dates ("mmddyy"; "000000" no start, "999999" no end) are the record's too.
  const auto date = [](std::string_view scot, std::string_view none) -> std::string {
    if (scot == none || scot.size() != 6 || scot.find_first_not_of("0123456789") != std::string_view::npos)
      return {};
    return ScotDateAsSlashDate(scot, none, none);
  };
  if (const std::string start = date(s.Scot.StartDate.view(), "000000"); !start.empty())
    SetFixedTextNulPadded(s.Cart.StartDate, start);
  if (const std::string end = date(s.Scot.KillDate.view(), "999999"); !end.empty())
    SetFixedTextNulPadded(s.Cart.EndDate, end);
}

}  // namespace

void DropTimersOutsideTheAudio(JobContext& ctx) {
  auto& s = ctx.session;
  // Timers that hold seconds are no positions yet; a format without a block has no frames.
  if (s.File.TimersInSeconds || s.Format.BlockAlign == 0) return;
  const uint64_t frames = s.Layout.AudioBytes / s.Format.BlockAlign;
  // Positions per second: sample frames for PCM, blocks for a compressed format.
  const double rate = s.Format.AvgBytesPerSec
                          ? static_cast<double>(s.Format.AvgBytesPerSec) / s.Format.BlockAlign
                          : static_cast<double>(s.Format.SamplesPerSec);
  const auto seconds = [rate](uint64_t at) {
    return NumberText(rate > 0 ? static_cast<double>(at) / rate : 0);
  };
  // Whole-second notations (a length of "3:05", an end in a name or a list) round the end up: a
  // timer less than a second past the audio means its end. Further out it is damage.
  const uint64_t last = frames + static_cast<uint64_t>(std::ceil(rate));
  for (std::size_t slot = 0; slot < s.Cart.PostTimers.size(); ++slot) {
    auto& t = s.Cart.PostTimers[slot];
    const uint64_t at = TimerFrames(t);
    if (CleanText(t.Id).empty() || at <= frames) continue;
    const std::string what = "post timer " + std::to_string(slot) + " (" + Cp1252ToUtf8(CleanText(t.Id)) +
                             ") at " + seconds(at) + " s lies past the end of the audio (" + seconds(frames) +
                             " s)";
    if (at <= last && frames <= UINT32_MAX) {
      ctx.session.FileDiagnostics.push_back(Diagnostic{"timer-at-end", "cart", 0, what + "; set to its end"});
      SetTimerFrames(t, static_cast<uint32_t>(frames));
      continue;
    }
    ctx.session.FileDiagnostics.push_back(Diagnostic{"timer-outside-audio", "cart", 0, what + "; dropped"});
    t = CartTimer{};
  }
}

void ApplySimianListStore(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.Flags.ListFound) return;
  // The rules look at the cart chunk's artist and title, not at a record rebuilt before.
  CartRecord current = s.Cart;
  if (s.Flags.CartFound && s.CartChunk) {
    current.Artist = s.CartChunk->Artist;
    current.Title = s.CartChunk->Title;
  }
  SimianListRecord rules =
      ApplySimianListRules(current, ListValuesOverCart(ctx), s.Disp, s.Flags.CartFound, s.Flags.DispFound,
                           CurrentListInfoInputs(ctx), &s.FileDiagnostics);
  s.ListInfo = std::move(rules.values);
  s.Cart = std::move(rules.record);
  SetLogTimes(s.Log, rules.log);
  KeepCartChunkTextsUnderListRecord(ctx);
}

bool BuildScotRecord(JobContext& ctx) {
  auto& s = ctx.session;
  ScotBuildInputs in;
  in.format = s.Format;
  in.dataSize = static_cast<uint32_t>(std::min<uint64_t>(s.Layout.AudioBytes, UINT32_MAX));
  in.sourceRiffSize = bytes::le32(s.Layout.RiffHeader.data() + 4);
  in.sourceFileName = Utf8ToCp1252(s.File.FileName);
  in.slashDates = ctx.source().scotSlashDates;
  in.fromMp3 = ctx.source().files == SourceFiles::Mp3;
  in.timerRules = ctx.timerRules();
  return BuildScot(s.Scot, s.Cart, in, &s.FileDiagnostics);
}

void ApplyEncoStore(JobContext& ctx) {
  auto& s = ctx.session;
  // A file with a cart chunk keeps what its chunk says and is not looked up.
  if (!ctx.settings.EncoLoaded || s.Flags.CartFound) return;
  const EncoRow* row = ctx.encoCuts.Find(Utf8ToCp1252(s.File.BaseKey));
  if (!row) {
    // What the file itself carries (a scot chunk, LIST/INFO) is better than blank defaults.
    ctx.Note("enco-cut-missing",
             "cut " + s.File.BaseKey + " is not in the ENCO database; the file keeps what it carries");
    return;
  }
  BuildDefaultRecord(ctx, false);
  ApplyEncoCut(*row, s.Cart, s.Format);
  BuildScotRecord(ctx);
  // The log takes its times from this record, as from a cart chunk.
  s.File.RecordBuilt = true;
}

namespace {

// The file beside the source with the given extension instead of its own, found without regard to
// letter case (CUT1.XML for cut1.wav); nothing when there is none.
std::optional<fs::path> SidecarBesideSource(const JobContext& ctx, std::string_view extension) {
  fs::path name = ctx.session.File.SourcePath.filename();
  name.replace_extension(extension);
  const fs::path found = FindCaseInsensitive(ctx.session.File.SourcePath.parent_path(), PathUtf8(name));
  std::error_code ec;
  if (!fs::is_regular_file(found, ec)) return std::nullopt;
  return found;
}

// The whole text of a sidecar; a sidecar that cannot be read fails the file with its name.
std::optional<std::string> ReadSidecar(JobContext& ctx, const fs::path& path) {
  std::string error;
  auto text = ReadWholeFile(path, &error, kMaxSidecarBytes);
  if (!text) {
    auto& s = ctx.session;
    s.File.FailureReason = "the sidecar " + PathUtf8(path.filename()) + " cannot be read (" + error + ")";
    FailFile(ctx);
    ctx.ui.ShowMessage("Airfoldex", "The sidecar " + PathUtf8(path.filename()) + " cannot be read.",
                       MessageIcon::Critical, MessageButtons::Ok);
    return std::nullopt;
  }
  return text;
}

// The ID3v2 tag of an "id3 " chunk, into the LIST/INFO values.
bool ReadId3ChunkValues(JobContext& ctx) {
  auto& s = ctx.session;
  s.ListInfo.Clear();
  return s.Source && ReadId3Chunk(*s.Source, s.Layout.Chunks, s.ListInfo, &s.FileDiagnostics);
}

}  // namespace

void ApplyXmldatStore(JobContext& ctx) {
  auto& s = ctx.session;
  // Without a sidecar the file keeps what its own chunks say.
  const auto path = SidecarBesideSource(ctx, ".xml");
  if (!path) {
    ctx.Note("sidecar-missing", "no XMLDAT sidecar beside the file");
    return;
  }
  const auto text = ReadSidecar(ctx, *path);
  if (!text) return;
  const LogValues log = ApplyXmldatToRecord(ParseXmldat(*text), s.Cart, s.Format);
  s.Flags.XmldatRead = true;
  SetLogTimes(s.Log, log);
}

void ApplyRdxlStore(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.Source) return;
  const auto text = FindRdxl(*s.Source, &s.FileDiagnostics);
  if (!text) return;
  if (!s.Flags.CartFound) BuildDefaultRecord(ctx, false);
  ApplyRdxlToRecord(*text, s.Cart, s.Format);
  s.File.RecordBuilt = true;  // the log takes its times from this record
}

void ApplyMediaItemStore(JobContext& ctx) {
  auto& s = ctx.session;
  // A file with a cart chunk keeps it; its sidecar is not read.
  if (s.Flags.CartFound) return;
  const auto path = SidecarBesideSource(ctx, ".xml");
  if (!path) return;
  const auto text = ReadSidecar(ctx, *path);
  if (!text || CleanText(*text).empty()) return;
  BuildDefaultRecord(ctx, false);
  ApplyMediaItemToRecord(ParseMediaItem(*text), s.Cart, s.Format);
  s.File.RecordBuilt = true;
  s.File.ExplicitTimers = true;  // the sidecar's intro is in seconds, not a cart chunk's tenths
}

void ApplyCsvRowStore(JobContext& ctx) {
  auto& s = ctx.session;
  BuildDefaultRecord(ctx, false);
  const std::size_t row = ctx.csvRows.Find(s.File.FileName);
  if (row == 0) {
    s.File.CsvRecordMissing = true;
    s.Flags.WavIdentified = false;
    return;
  }
  const CsvRow& values = ctx.csvRows.row(row);
  ApplyCsvRow(values, ctx.settings.CsvFieldRules, s.Cart, s.Format);
  // The list is UTF-8: what the 8-bit record keeps of its texts is checked before writing.
  s.NoteOrigin("title", values.Title);
  s.NoteOrigin("artist", values.Artist);
  s.NoteOrigin("cut", values.CutNumber);
  s.File.RecordBuilt = true;  // the log shows the times of this record
}

void ReadAv10Store(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.Source) return;
  const auto values = FindAv10(*s.Source, &s.FileDiagnostics);
  s.Flags.Av10Found = values.has_value();
  if (values) s.Av10 = *values;
}

void ApplyAv10Store(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.Flags.Av10Found) return;
  BuildDefaultRecord(ctx, false);
  ApplyAv10Values(s.Av10, s.Cart, s.Format, s.Layout.AudioBytes);
  KeepCartChunkDates(ctx);
  s.File.RecordBuilt = true;  // the log shows the times of this record
}

void ApplyPackedNameStore(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.Flags.WavIdentified) return;
  const std::string length = AudioLengthText(
      static_cast<uint32_t>(std::min<uint64_t>(s.Layout.AudioBytes, UINT32_MAX)), s.Format, false);
  s.Packed = DecodePackedName(Utf8ToCp1252(s.File.FileName), length);
  if (ApplyPackedName(s.Packed, s.Cart, s.Format, s.Layout.AudioBytes, &s.FileDiagnostics))
    s.Flags.CartFound = true;
  // The name's texts as the name holds them, in any script: what the 8-bit record lacks is told,
  // and what holds every character gets them.
  const PackedNameParts utf8 = DecodePackedName(s.File.FileName, length);
  s.NoteOrigin("cut", utf8.PackedCut);
  s.NoteOrigin("title", utf8.PackedTitle);
  s.NoteOrigin("artist", utf8.PackedArtist);
}

void AcquireLate(JobContext& ctx) {
  auto& s = ctx.session;
  if (!s.Flags.ListFound && ReadId3ChunkValues(ctx)) {
    s.Log.LogEnding = s.ListInfo.Get("TEND");
    s.Log.LogIntro = s.ListInfo.Get("ISRF");
    s.Log.LogSegue = s.ListInfo.Get("IMED");
  }
  ctx.ui.YieldToUi();
  BuildDefaultRecord(ctx, true);
  SetFixedTextNulPadded(s.Cart.Artist, s.ListInfo.Get("IART"));
  SetFixedTextNulPadded(s.Cart.Title, s.ListInfo.Get("TTTL"));
  const std::string dest = PathUtf8(s.File.DestinationPath.filename());
  SetFixedTextNulPadded(s.Cart.CutID, Utf8ToCp1252(dest.size() > 4 ? dest.substr(0, dest.size() - 4) : ""));
  SetFixedText(s.Cart.Category, s.ListInfo.Get("ICMT"));
  // Without times of the tag's own, the log shows the times of the record built here rather than
  // none at all.
  if (s.Log.LogIntro.empty() && s.Log.LogSegue.empty() && s.Log.LogLength.empty()) s.File.RecordBuilt = true;
}

void AcquireSource(JobContext& ctx) {
  auto& s = ctx.session;
  const SourceSystem& source = ctx.source();
  const TargetSystem& target = ctx.target();
  const std::string x = ToLowerAscii(PathUtf8(s.File.SourcePath));
  const auto yield = [&ctx] { ctx.ui.YieldToUi(); };
  Diagnostics* diag = &s.FileDiagnostics;

  // Step 5: the kind of file. A WAV source (or a .mts one where the system lists them) and a .daf
  // source are opened once here for all of their readers and the copy of the audio.
  const bool isWav =
      EndsWithNoCase(x, "wav") || (source.files == SourceFiles::WavAndMts && EndsWithNoCase(x, "mts"));
  const bool isDaf = !isWav && EndsWithNoCase(x, "daf");
  if (isWav && ctx.sourcesAhead) s.Source = ctx.sourcesAhead->Take(s.File.Place, s.File.SourcePath);
  if ((isWav || isDaf) && !s.Source) s.Source = std::make_unique<SourceFile>(s.File.SourcePath);
  const std::unique_ptr<SourceFile>& opened = s.Source;
  if (isWav) {
    const SourceFile& file = *opened;
    // Step 6: identification and the cart chunk; a file without one gets the default record.
    bool identified = false;
    ctx.Guard(6, [&] { identified = IdentifyWav(file, s.Format, s.Layout, diag); });
    if (!identified) return FailUnidentified(ctx);
    s.Flags.WavIdentified = true;
    // Only an AIR7 or AIR1 block makes a Storq/Air Force file, not a LIST chunk at the start.
    s.Flags.AirForceFound =
        s.Layout.PrefixOffset != 0 && IsAirBlockAt(file, static_cast<uint64_t>(s.Layout.PrefixOffset));
    ctx.Guard(6, [&] {
      if (FindCartAtStart(file, s.Cart, diag)) {
        s.Flags.CartFound = true;
        // Myriad keeps its chunk, with intro timers in tenths, near the end of the file; a chunk
        // before the audio (as this program and the other systems write it) holds sample frames.
        if (source.myriadTimers) s.File.ExplicitTimers = true;
      } else {
        s.Flags.CartFound = FindCartAtEnd(file, s.Cart, CartEndRules{source.myriadTimers}, yield, diag);
      }
    });
    if (CleanText(s.Cart.ChunkId) == "cart") s.CartChunk = s.Cart;
    if (!s.Flags.CartFound) {
      // A cart chunk without intro and segue timers counts as absent, so the default record gives
      // the file its timers and timing notation; the texts that chunk did carry are kept.
      ctx.Guard(6, [&] { BuildDefaultRecord(ctx, false); });
      KeepCartChunkTexts(ctx, /*onlyWhereEmpty=*/false);
    }
  } else if (EndsWithNoCase(x, "mp3")) {
    // MP3 sources read their tags inside the conversion step.
  } else if (isDaf) {
    ctx.Guard(5, [&] { ReadDafSource(ctx, *opened); });
  } else {
    return FailUnidentified(ctx);
  }

  // Storq/Air Force, for every file that came this far.
  ctx.Guard(6, [&] { ReadAirRecord(ctx, target.recordFromList); });

  if (s.Flags.WavIdentified) {
    const SourceFile& file = *opened;
    if (ctx.settings.PilCsvMode) ctx.Guard(6, [&] { LoadPilCsv(ctx); });
    ctx.Guard(6, [&] {
      const auto ape = ReadApeTag(file, AudioSeconds(s), diag);
      s.Flags.ApeFound = ape.has_value();
      if (ape) s.Ape = *ape;
    });

    // Step 7: scot; its values fill a record that no cart chunk gave.
    ctx.Guard(7, [&] {
      s.Flags.ScotFound = FindScot(file, s.Scot, yield, diag);
      if (s.Flags.ScotFound && !s.Flags.CartFound) ApplyScotRecord(ctx);
    });

    // Steps 8 to 83: LIST/INFO near the start, else near the end, each with its DISP chunk.
    ListInfoRead atStart;
    ctx.Guard(8, [&] { atStart = ReadListInfoAtStart(file, yield, diag); });
    s.ListInfo = atStart.values;
    if (atStart.playoutOne) {
      s.Log.LogIntro = atStart.playoutOne->intro;
      s.Log.LogSegue = atStart.playoutOne->segue;
      s.Log.LogLength = atStart.playoutOne->length;
    }
    if (atStart.found) {
      ctx.Guard(81, [&] {
        s.Flags.ListFound = true;
        s.Flags.DispFound = ReadDispAtStart(file, s.Disp, diag);
      });
    } else {
      ListInfoRead atEnd;
      ctx.Guard(82, [&] { atEnd = ReadListInfoAtEnd(file, diag); });
      s.ListInfo = atEnd.values;
      if (atEnd.found) {
        ctx.Guard(83, [&] {
          s.Flags.ListFound = true;
          s.Flags.DispFound = ReadDispAtEnd(file, s.Disp, diag);
          // A list without a title takes the display text.
          if (s.Flags.DispFound && s.ListInfo.Get("TTTL").empty()) s.ListInfo.Set("TTTL", s.Disp.DispText);
        });
      }
    }
    if (s.Flags.ListFound && target.recordFromList) ctx.Guard(83, [&] { RebuildFromListInfo(ctx); });

    // The APE merge: an APE tag wins over the record, with LIST/INFO, DISP and cart texts filling
    // its gaps; a plain WAV source with LIST/INFO but no APE tag becomes a record for plain cart
    // and scot targets.
    ctx.Guard(83, [&] {
      auto& ape = s.Ape;
      if (s.Flags.ApeFound && s.Flags.ListFound) {
        if (CleanText(ape.Artist).empty()) ape.Artist = CleanText(s.ListInfo.Get("IART"));
        if (CleanText(ape.Title).empty()) ape.Title = CleanText(s.Disp.DispText);
        ApplyApe(ctx);
      } else if (!s.Flags.ApeFound) {
        if (source.plainWav && s.Flags.ListFound && (target.plainCart || target.scot)) {
          RebuildFromListInfo(ctx);
          if (target.scot) BuildScotRecord(ctx);
          s.File.RecordBuilt = true;
        }
      } else {
        if (s.Flags.CartFound) {
          if (CleanText(ape.Artist).empty()) ape.Artist = CleanText(s.Cart.Artist);
          if (CleanText(ape.Title).empty()) ape.Title = CleanText(s.Cart.Title);
        }
        ApplyApe(ctx);
      }
    });

    // Step 9: a chunk of the system's own.
    if (source.readOwnChunk) ctx.Guard(source.ownChunkStep, [&] { source.readOwnChunk(ctx); });
  }
  // A file the CSV list does not name has no metadata: it fails, and the person is always told.
  if (s.File.CsvRecordMissing) {
    s.File.FailureReason = "Record Not Found in .CSV file.";
    ctx.ShowFileMessage("WARNING!", "Record Not Found in .CSV file.",
                        "no row of the CSV list names this file");
    FailFile(ctx);
    return;
  }

  // Step 10: metadata from the source file name.
  if (ctx.settings.GetDataFromFileName) {
    ctx.Guard(10, [&] {
      if (s.Flags.WavIdentified && !s.Flags.CartFound) {
        BuildDefaultRecord(ctx, false);
        KeepCartChunkTexts(ctx, /*onlyWhereEmpty=*/false);
      }
      ApplySourceFileName(ctx);
    });
  }

  // Steps 11 to 15: the source system's own store.
  if (source.applyStore) ctx.Guard(source.storeStep, [&] { source.applyStore(ctx); });

  // A timer before the audio or far past it (a 74-hour intro on a 1-second item) is damage, not a
  // time: no destination or log gets it.
  if (s.Flags.WavIdentified) DropTimersOutsideTheAudio(ctx);
}

}  // namespace airfoldex

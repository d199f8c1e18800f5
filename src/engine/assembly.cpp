#include "engine/assembly.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "engine/acquisition.h"
#include "engine/catalogue.h"
#include "engine/results_log.h"
#include "engine/steps.h"
#include "engine/warnings.h"
#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "model/time_text.h"
#include "riff/air.h"
#include "riff/av10.h"
#include "riff/cart.h"
#include "riff/list_info.h"
#include "riff/rdxl.h"
#include "riff/scot.h"
#include "riff/staged_file.h"
#include "riff/wav.h"
#include "sidecars/asc.h"
#include "sidecars/enco_database.h"
#include "sidecars/media_item.h"
#include "sidecars/packed_name.h"
#include "sidecars/xmldat.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The destination side of a Storq/Air Force source: the cut number from the destination's name,
// the timing notation from intro and segue with the ending the block's segue gives.
void FillAirRecordForDestination(JobContext& ctx, const fs::path& destination) {
  auto& s = ctx.session;
  if (!s.Air) return;
  PrepareAirDestination(*s.Air, s.Cart,
                        AirDestinationInputs{Utf8ToCp1252(PathUtf8(destination.filename())), s.Format,
                                             s.Layout.AudioBytes, ctx.timerRules()});
}

// Sources whose timers are rebuilt from their intro and segue before writing (Myriad, MediaTouch).
void RebuildTimers(JobContext& ctx) {
  auto& s = ctx.session;
  auto& r = s.Cart;
  const auto rules = ctx.timerRules();
  r.ChunkSize = 2050;
  double intro = GetTimerSeconds(r, s.Format, "INT ", rules);
  if (!(intro > 0)) intro = GetTimerSeconds(r, s.Format, std::string_view("INT\0", 4), rules);
  double segue = RoundHalfEven(GetTimerSeconds(r, s.Format, "SEGs", rules));
  if (segue == 0) segue = GetTimerSeconds(r, s.Format, "SEG ", rules);
  if (intro + segue < 0) return;
  for (std::size_t i = 0; i < kStandardTimerIds.size(); ++i) {
    SetFixedText(r.PostTimers[i].Id, kStandardTimerIds[i]);
    r.PostTimers[i].Value = 0;
  }
  const std::string length = AudioLengthText(static_cast<uint32_t>(s.Layout.AudioBytes), s.Format, false);
  SetTimer(r, s.Format, "INT ", NumberText(RoundHalfEven(intro)), false);
  SetTimer(r, s.Format, "AUDs", "0", false);
  SetTimer(r, s.Format, "AUDe", length, false);
  SetTimer(r, s.Format, "SEGs", NumberText(segue), false);
  SetTimer(r, s.Format, "SEGe", length, false);
  s.File.ExplicitTimers = true;
}

std::string WithoutLeadingZero(std::string t) {
  if (!t.empty() && t.front() == '0') t.erase(0, 1);
  return t;
}

// A Rivendell cart chunk into a cart target: the timing notation from the timers.
void RivendellUserDef(JobContext& ctx) {
  auto& s = ctx.session;
  auto& r = s.Cart;
  const auto rules = ctx.timerRules();
  const int32_t intro = RoundHalfEven(GetTimerSeconds(r, s.Format, "INT ", rules));
  int32_t segue = RoundHalfEven(GetTimerSeconds(r, s.Format, "SEGs", rules));
  if (segue == 0) segue = RoundHalfEven(GetTimerSeconds(r, s.Format, "SEG ", rules));
  const std::string i = WithoutLeadingZero(FormatMinSec(intro, false));
  const std::string sg = WithoutLeadingZero(FormatMinSec(segue, false));
  const std::string l =
      WithoutLeadingZero(AudioLengthText(static_cast<uint32_t>(s.Layout.AudioBytes), s.Format, false));
  SetFixedTextNulPadded(r.UserDef, i + "/" + sg + (sg != l ? "/F" : "/C"));
  const std::string client = std::string(r.ClientID.view().substr(0, 4));
  if (ReadNumberPrefix(client) != 0) SetFixedTextNulPadded(r.UserDef, CleanText(r.UserDef) + "/" + client);
}

}  // namespace

// ---- destination steps named by the table of systems ------------------------------------------

void FillFromListInfo(JobContext& ctx) {
  auto& s = ctx.session;
  if (CleanText(s.Cart.Artist).empty()) SetFixedTextNulPadded(s.Cart.Artist, s.ListInfo.Get("IART"));
  if (CleanText(s.Cart.Title).empty()) SetFixedTextNulPadded(s.Cart.Title, s.ListInfo.Get("TTTL"));
  // Standard INFO lists keep the title in INAM; without a TTTL entry that is the title.
  if (CleanText(s.Cart.Title).empty()) SetFixedTextNulPadded(s.Cart.Title, CleanText(s.ListInfo.Get("INAM")));
  if (ctx.settings.AudioVault11Mode) s.Cart.ClientID = s.Cart.Artist;
  if (ctx.settings.LevelActive) s.Cart.LevelReference = ctx.settings.Level;
}

void CloseUserDefWithCold(JobContext& ctx) {
  auto& r = ctx.session.Cart;
  const std::string u = CleanText(r.UserDef);
  if (!u.empty() && u.back() == '/') SetFixedTextNulPadded(r.UserDef, u + "C");
}

void KeepMediaTouchTimers(JobContext& ctx) {
  auto& s = ctx.session;
  for (auto& t : s.Cart.PostTimers) {
    const std::string id(t.Id.view());
    if (id == "SEGs") {
      SetFixedText(t.Id, "SEG ");
    } else if (id != "INT ") {
      SetFixedText(t.Id, "    ");
      t.Value = 0;
    }
  }
  // "000000" is a scot chunk's "no start", "999999" its "no end". A source without the chunk
  // keeps the dates of its record.
  if (ctx.source().scotDates && s.Flags.ScotFound) {
    const std::string start = ScotDateAsSlashDate(s.Scot.StartDate.view(), "000000", "010100");
    const std::string end = ScotDateAsSlashDate(s.Scot.KillDate.view(), "999999", "123137");
    SetFixedTextNulPadded(s.Cart.StartDate, FormatDateText(start, ctx.settings.MtDateFormat));
    SetFixedTextNulPadded(s.Cart.EndDate, FormatDateText(end, ctx.settings.MtDateFormat));
  }
}

void BuildScotForDestination(JobContext& ctx) {
  if (!BuildScotRecord(ctx)) {
    throw ProcessError(errnum::kOverflow, "the scot chunk could not be built from the record");
  }
}

void ApplyEncoTarget(JobContext& ctx) {
  auto& s = ctx.session;
  ApplyEncoTargetRule(s.Cart, Utf8ToCp1252(PathUtf8(s.File.DestinationPath.filename())));
}

void CompleteFromListForXml(JobContext& ctx) {
  auto& s = ctx.session;
  if (!ctx.source().listDataForXml || !s.Flags.ListFound) return;
  ListInfoRecord built =
      BuildCartFromListInfo(s.ListInfo, s.Disp, CurrentListInfoInputs(ctx), &s.FileDiagnostics);
  s.Cart = std::move(built.record);
  // The log shows the times of the record the sidecar is made from, as the builder gives them.
  s.Log.LogIntro = built.log.LogIntro;
  s.Log.LogSegue = built.log.LogSegue;
  s.Log.LogLength = built.log.LogLength;
}

namespace {

// The year an XML target gives the item: a PlayItLive/PlayoutONE source's LIST/INFO year.
std::string ListYear(const JobContext& ctx) {
  return ctx.source().listDataForXml ? CleanText(ctx.session.ListInfo.Get("IYER")) : std::string();
}

}  // namespace

// The record's texts in UTF-8 for what can hold every character: where a source gave characters
// Windows-1252 lacks and the record still holds what it made of them (cut to its field or not), the
// source's text.
RecordTexts UnicodeTexts(const Session& s) {
  const auto pick = [&s](std::string_view field, std::string_view cp1252) {
    const std::string held = CleanText(cp1252);
    for (const auto& o : s.Origins) {
      if (o.field != field) continue;
      const std::string whole = CleanText(ValidUtf8(o.utf8));
      const std::string made = CleanText(Utf8ToCp1252(whole));
      const bool lost = Cp1252ToUtf8(made) != whole;  // characters became "?"
      if (lost && !held.empty() && made.starts_with(held)) return whole;
    }
    return std::string();
  };
  return RecordTexts{pick("cut", s.Cart.CutID.view()), pick("title", s.Cart.Title.view()),
                     pick("artist", s.Cart.Artist.view())};
}

std::string CartAndRdxlChunks(JobContext& ctx) {
  const auto& s = ctx.session;
  const auto rules = ctx.timerRules();
  RdxlInputs in;
  in.endSeconds = GetTimerSeconds(s.Cart, s.Format, "AUDe", rules);
  in.segueSeconds = GetTimerSeconds(s.Cart, s.Format, "SEGs", rules);
  in.introSeconds = GetTimerSeconds(s.Cart, s.Format, "INT ", rules);
  in.year = ctx.source().listDataForXml ? ListYear(ctx) : RdxlYearOf(s.Cart.UserDef.view());
  in.texts = UnicodeTexts(s);
  return CartChunk(ctx) + BuildRdxlChunk(s.Cart, in);
}

SidecarFile XmldatSidecar(JobContext& ctx) {
  const auto& s = ctx.session;
  const auto rules = ctx.timerRules();
  const std::string utf8Name = PathUtf8(s.File.DestinationPath.filename());
  // Named after the destination itself: a name outside Windows-1252 stays whole rather than
  // becoming question marks, which Windows refuses in a name and which two names could share.
  const fs::path path = s.File.DestinationPath.parent_path() / Utf8Path(XmldatCartOf(utf8Name) + ".xml");
  const XmldatTimes times = XmldatTimesFor(
      GetTimerSeconds(s.Cart, s.Format, "AUDe", rules), GetTimerSeconds(s.Cart, s.Format, "INT ", rules),
      GetTimerSeconds(s.Cart, s.Format, "SEGs", rules), ctx.source().listDataForXml);
  XmldatWriteInputs in;
  in.destinationFileName = utf8Name;
  in.texts = UnicodeTexts(s);
  const LocalDateTime now = ctx.clock.Now();
  in.now = GeneralDateText(now);
  if (now.hour == 0 && now.minute == 0 && now.second == 0) in.now += " 12:00:00 AM";
  // The File_Name line names the audio by its full path, wherever the run was started.
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  in.sidecarPath = PathUtf8(ec ? path : full);
  in.length = times.length;
  in.intro = times.intro;
  in.crossFade = times.crossFade;
  in.listYear = ListYear(ctx);
  return {path, RenderXmldat(s.Cart, in)};
}

SidecarFile MediaItemSidecar(JobContext& ctx) {
  const auto& s = ctx.session;
  const auto rules = ctx.timerRules();
  // The destination's name with its extension, in any letter case, made ".xml".
  fs::path path = s.File.DestinationPath;
  path.replace_extension(".xml");
  MediaItemInputs in;
  in.format = s.Format;
  in.fileName = PathUtf8(s.File.DestinationPath.filename());
  in.texts = UnicodeTexts(s);
  in.introSeconds = RoundHalfEven(GetTimerSeconds(s.Cart, s.Format, "INT ", rules));
  in.segueSeconds = RoundHalfEven(GetTimerSeconds(s.Cart, s.Format, "SEGs", rules));
  in.lengthSeconds = RoundHalfEven(GetTimerSeconds(s.Cart, s.Format, "AUDe", rules));
  const LocalDateTime now = ctx.clock.Now();
  char date[16], time[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", now.month, now.day, now.year);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  in.modified = MyriadDateTime(date, time);
  return {path, RenderMediaItem(s.Cart, in)};
}

std::string ScotChunk(JobContext& ctx) {
  const auto& s = ctx.session;
  // The copy writes a fact chunk of its own for audio that is not PCM: one is enough.
  const bool copyWritesFact = s.Format.FormatTag != 1 && !s.Layout.FactBody.empty();
  return RenderScot(s.Scot, !copyWritesFact);
}

std::string CartChunk(JobContext& ctx) {
  if (ctx.source().files != SourceFiles::Mp3) return RenderCartChunk(ctx.session.Cart);
  CartRecord marked = ctx.session.Cart;
  MarkMp3Producer(marked);
  return RenderCartChunk(marked);
}

std::string ListInfoForPlayItLive(JobContext& ctx) {
  return BuildListInfoPlayItLive(ctx.session.Cart, CurrentListInfoInputs(ctx));
}

std::string ListInfoGeneral(JobContext& ctx) {
  return BuildListInfoGeneral(ctx.session.Cart, ctx.session.ListInfo, CurrentListInfoInputs(ctx));
}

std::string ListInfoAndAv10(JobContext& ctx) {
  return ListInfoGeneral(ctx) + BuildAv10Chunk(ctx.session.Cart, ctx.session.Format, ctx.timerRules());
}

SidecarFile AscSidecar(JobContext& ctx) {
  auto& s = ctx.session;
  const fs::path path = AscPathFor(s.File.DestinationPath);
  AscInputs in;
  in.cartNumber = AscCartNumberOf(path);
  in.format = s.Format;
  in.timerRules = ctx.timerRules();
  in.fromMp3 = ctx.source().files == SourceFiles::Mp3;
  return {path, RenderAscCartFile(s.Cart, in)};
}

bool PackedSourceDestination(JobContext& ctx, fs::path& destination) {
  const std::string cut = SafeFileNamePart(ctx.session.Packed.PackedCut);
  destination = destination.parent_path() / Utf8Path(Cp1252ToUtf8(cut) + ".wav");
  return true;
}

bool PackedTargetDestination(JobContext& ctx, fs::path& destination) {
  auto& s = ctx.session;
  // The cut number leads the name and identifies the item: one the record lacks is the source's
  // name, as the log shows it, so that items without metadata do not all take one name.
  if (CleanText(s.Cart.CutID).empty()) {
    const std::string stem = PathUtf8(s.File.SourcePath.stem());
    SetFixedTextNulPadded(s.Cart.CutID, Utf8ToCp1252(stem));
    s.NoteOrigin("cut", stem);
  }
  const std::string length = AudioLengthText(
      static_cast<uint32_t>(std::min<uint64_t>(s.Layout.AudioBytes, UINT32_MAX)), s.Format, false);
  // A file name holds every character: the texts a source gave in any script stay whole in it.
  const std::string name = EncodePackedNameUtf8(s.Cart, s.Format, ctx.timerRules(), length, UnicodeTexts(s));
  if (name.size() > kMaxFileNameBytes) {
    s.File.FailureReason = "the packed name for this item would be " + std::to_string(name.size()) +
                           " bytes long, and file names may have " + std::to_string(kMaxFileNameBytes);
    ctx.Note("name-too-long", s.File.FailureReason);
    return false;
  }
  destination = destination.parent_path() / Utf8Path(name);
  return true;
}

// ---- the assembly -----------------------------------------------------------------------------

bool IsCatalogueMetadataChunk(const ChunkInfo& chunk) {
  // The chunks whose values some system of the catalogue imports. Carried into a destination
  // whose target does not write them, they would be read as stale values by the system that does.
  static constexpr std::string_view kRead[] = {"cart", "scot", "DISP", "av10", "rdxl",
                                               "id3 ", "ID3 ", "AIR1", "AIR7"};
  if (chunk.id == "LIST") return chunk.listType == "INFO";
  for (const auto id : kRead) {
    if (chunk.id == id) return true;
  }
  return false;
}

std::vector<ChunkInfo> ChunksToKeep(const WavLayout& layout, std::string_view written, KeepChunks mode) {
  if (mode == KeepChunks::None) return {};
  std::vector<ChunkInfo> other = OtherChunks(layout, written);
  if (mode == KeepChunks::Standard) std::erase_if(other, IsCatalogueMetadataChunk);
  return other;
}

namespace {

// A name this job already wrote is not written again: the file written first would be lost. A
// destination that existed before the job is replaced, as a new export replaces an old one.
bool NameTaken(JobContext& ctx, const fs::path& path) {
  if (!ctx.writtenNames.contains(JobContext::WrittenKey(path))) return false;
  auto& s = ctx.session;
  s.File.FailureReason = "this job already wrote " + PathUtf8(path.filename()) +
                         " for another file; this one is not written over it";
  ctx.Note("name-taken", s.File.FailureReason);
  return true;
}

}  // namespace

bool DestinationInSourceFolder(JobContext& ctx, const fs::path& path) {
  const fs::path source = UserPath(ctx.settings.SourceFolder);
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  auto [place, fresh] = ctx.folderPlaces.try_emplace(folder.string(), 0);
  if (fresh) place->second = SameFile(folder, source) ? 1 : SameFile(folder, source / "FAILED") ? 2 : 0;
  if (place->second == 0) return false;
  const bool inSource = place->second == 1;
  auto& s = ctx.session;
  s.File.FailureReason = PathUtf8(path.filename()) + " would be written into the " +
                         (inSource ? "source folder" : "source's FAILED folder") +
                         ", where nothing is written: check the text replacements of MACRO.txt";
  ctx.Note("into-source", s.File.FailureReason);
  return true;
}

namespace {

// A name longer than file systems take fails this item, not the job: titles and artists of 64
// characters with accents, all in a name, pass the limit.
bool NameTooLong(JobContext& ctx, const fs::path& path) {
  const std::size_t bytes = PathUtf8(path.filename()).size();
  if (bytes <= kMaxFileNameBytes) return false;
  auto& s = ctx.session;
  s.File.FailureReason = "the name for this item would be " + std::to_string(bytes) +
                         " bytes long, and file names may have " + std::to_string(kMaxFileNameBytes);
  ctx.Note("name-too-long", s.File.FailureReason);
  return true;
}

void MarkWritten(JobContext& ctx, const fs::path& path) {
  ctx.writtenNames.insert(JobContext::WrittenKey(path));
}

// The destination's chunks in the order the writer puts them.
std::vector<std::string> DestinationChunkKinds(const Session& s, const TargetChunks& chunks) {
  std::vector<std::string> kinds{"fmt"};
  if (s.Format.FormatTag != 1 && !s.Layout.FactBody.empty()) kinds.push_back("fact");
  for (auto& k : ChunkKinds(chunks.before)) kinds.push_back(std::move(k));
  kinds.push_back("data");
  for (auto& k : ChunkKinds(chunks.after)) kinds.push_back(std::move(k));
  for (const auto& c : chunks.keptFromSource) kinds.push_back(ChunkKind(c));
  return kinds;
}

}  // namespace

int16_t AssembleDestination(JobContext& ctx, const fs::path& source, fs::path& destination) {
  auto& s = ctx.session;
  const SourceSystem& from = ctx.source();
  const TargetSystem& to = ctx.target();
  if (!IsAvailable(FormatList::To, ctx.settings.ToCode, ctx.settings.ToText)) {
    throw ProcessError(errnum::kFormatNotAvailable,
                       "Writing \"" + ctx.settings.ToText + "\" files is not available in this version.");
  }
  // A target that keeps its metadata beside the audio only writes that file.
  if (!to.writesAudio) {
    if (!to.sidecar) return -1;
    NoteFieldsNotCarried(ctx);
    const SidecarFile file = to.sidecar(ctx);
    if (NameTaken(ctx, file.path) || DestinationInSourceFolder(ctx, file.path)) return 0;
    s.File.WrittenFiles = {file.path};
    if (ctx.settings.DryRun) {
      MarkWritten(ctx, file.path);
      return -1;
    }
    StagedFile staged(file.path, file.bytes);
    if (staged.Commit()) {
      MarkWritten(ctx, file.path);
      return -1;
    }
    s.File.FailureReason = staged.error();
    s.File.DestinationFault = staged.error();
    return 0;
  }

  // A Storq/Air Force source gets its record completed for the destination.
  if (from.plainWav && s.Flags.AirForceFound) FillAirRecordForDestination(ctx, destination);
  // Names of the source's own or the target's own (Arrakis: the cut number, the packed name).
  if (from.name && !from.name(ctx, destination)) return 0;

  // From here on a problem fails the file, as a failed write does.
  const auto fail = [&](const std::string& why) -> int16_t {
    s.FileDiagnostics.push_back({"write-failed", "", 0, why});
    s.File.FailureReason = why;
    if (!ctx.settings.ErrorStopsOff) {
      ctx.ShowFileMessage("Copying Source to Dest", "Likely Error in Source file " + PathUtf8(source), why);
    }
    return 0;
  };

  TargetChunks chunks;
  std::optional<SidecarFile> sidecar;
  try {
    if (from.rebuildsTimers) RebuildTimers(ctx);
    if (IsRivendellProducer(s.Cart) && from.plainWav && to.plainCart) RivendellUserDef(ctx);
    PrepareCartForWrite(s.Cart);
    // Timers outside the audio go before the target builds anything from them (a scot chunk's
    // intro, a packed name's times).
    DropTimersOutsideTheAudio(ctx);
    NoteFieldsNotCarried(ctx);
    if (to.adjust) to.adjust(ctx);
    // A name of the target's own is made from the record as the target carries it: after the
    // adjustments that complete it (a title that only LIST/INFO held).
    if (to.name && !to.name(ctx, destination)) return 0;
    if (to.before) chunks.before = to.before(ctx);
    if (to.after) chunks.after = to.after(ctx);
    if (to.sidecar) sidecar = to.sidecar(ctx);
    chunks.keptFromSource = ChunksToKeep(s.Layout, chunks.before + chunks.after, ctx.settings.KeepChunkMode);
    s.File.DestinationChunks = DestinationChunkKinds(s, chunks);
    NoteLosses(ctx, s.File.DestinationChunks);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (DestinationInSourceFolder(ctx, destination) ||
      (sidecar && DestinationInSourceFolder(ctx, sidecar->path)))
    return 0;
  if (NameTooLong(ctx, destination) || (sidecar && NameTooLong(ctx, sidecar->path))) return 0;

  // The copy reports every block; the window gets a turn at most every 50 ms.
  auto lastYield = std::chrono::steady_clock::now();
  const CopyProgress progress = [&](uint64_t done, uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield < std::chrono::milliseconds(50) && done < total) return;
    lastYield = now;
    ctx.ui.SetFileProgress(total ? static_cast<int>(done * 100 / total) : 100, 100);
    ctx.ui.YieldToUi();
  };
  // The file the acquisition read, unless this is another one.
  std::unique_ptr<SourceFile> another;
  if (!s.Source || s.Source->path() != source) another = std::make_unique<SourceFile>(source);
  if (NameTaken(ctx, destination) || (sidecar && NameTaken(ctx, sidecar->path))) return 0;
  s.File.WrittenFiles = {destination};
  if (sidecar) s.File.WrittenFiles.push_back(sidecar->path);
  if (ctx.settings.DryRun) {
    // A preview stops here: what would be written is known, nothing is.
    MarkWritten(ctx, destination);
    if (sidecar) MarkWritten(ctx, sidecar->path);
    return -1;
  }
  // The sidecar waits under a temporary name until the audio is in place: a failure of either
  // leaves neither behind.
  std::optional<StagedFile> staged;
  if (sidecar) {
    staged.emplace(sidecar->path, sidecar->bytes);
    if (!staged->ok()) {
      s.FileDiagnostics.push_back({"destination-failed", "", 0, staged->error()});
      s.File.FailureReason = staged->error();
      s.File.DestinationFault = staged->error();
      return 0;
    }
  }
  const WriteResult written =
      WriteDestinationWav(another ? *another : *s.Source, destination, s.Format, s.Layout, chunks, progress,
                          WriteOptions{ctx.settings.KeepDates, s.Original.get()});
  if (written.ok && (!staged || staged->Commit())) {
    s.File.WrittenBytes = written.bytes + (sidecar ? sidecar->bytes.size() : 0);
    MarkWritten(ctx, destination);
    if (sidecar) MarkWritten(ctx, sidecar->path);
    return -1;
  }
  if (written.ok) {
    std::error_code ec;
    fs::remove(destination, ec);
    s.FileDiagnostics.push_back({"destination-failed", "", 0, staged->error()});
    s.File.FailureReason = staged->error();
    s.File.DestinationFault = staged->error();
    return 0;
  }
  if (written.destinationFault) {
    // The source is not at fault: no "Likely Error in Source file", and the driver stops the job.
    s.FileDiagnostics.push_back({"destination-failed", "", 0, written.error});
    s.File.FailureReason = written.error;
    s.File.DestinationFault = written.error;
    return 0;
  }
  return fail(written.error);
}

}  // namespace airfoldex

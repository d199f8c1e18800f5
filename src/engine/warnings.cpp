#include "engine/warnings.h"

#include <algorithm>
#include <string_view>

#include "engine/verify.h"
#include "model/ascii_text.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "riff/bytes.h"
#include "sidecars/packed_name.h"

namespace airfoldex {

namespace {

// Diagnostics that tell of something lost or repaired. The others tell how a file was read (a
// chunk found by its id in another letter case, a timer id normalised) and change nothing the
// destination carries.
constexpr std::string_view kLossCodes[] = {
    "chunk-clamped",      // a chunk ran past the end of the file: read as far as it goes
    "data-clamped",       // the audio is shorter than its chunk says: cut short
    "data-size-unknown",  // the audio's size was never filled in: taken to the end of the file
    "data-searched",      // the data chunk was found by searching: the chunk list is damaged
    "fmt-searched",        "too-many-chunks",
    "timer-outside-audio",  // a post timer far past the end of the audio: dropped
    "timer-at-end",         // a post timer less than a second past the end: set to the end
    "sidecar-missing",      // the source system's sidecar is not beside the file
    "enco-cut-missing",     // the cut is not in the database the source system keeps
    "csv-unreadable",      "cart-short",
    "cart-truncated",      "cart-tag-text-cut",
    "subchunk-truncated",  "subchunk-overrun",
    "chunk-truncated",     "chunk-size",
    "scot-size",           "av10-short",
    "rdxl-short",          "ape-item",
    "id3-frame-skipped",   "record-step-skipped",
    "air-timers",          "default-record",
    "process-error",  // an operation of the file was cut short by an error
    "text-replaced",       "text-cut",
    "not-carried",         "chunks-not-carried",
};

// The width of a record field a source text went into.
std::size_t FieldWidth(const CartRecord& r, std::string_view field) {
  if (field == "title") return r.Title.bytes.size();
  if (field == "artist") return r.Artist.bytes.size();
  if (field == "cut") return r.CutID.bytes.size();
  if (field == "category") return r.Category.bytes.size();
  return 0;
}

std::string FieldValue(const CartRecord& r, std::string_view field) {
  if (field == "title") return CleanText(r.Title);
  if (field == "artist") return CleanText(r.Artist);
  if (field == "cut") return CleanText(r.CutID);
  if (field == "category") return CleanText(r.Category);
  return {};
}

std::size_t CountOf(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// What the 8-bit record keeps of the Unicode texts a source gave: characters Windows-1252 lacks
// become "?", and a text longer than its field is cut.
void NoteTextLosses(JobContext& ctx) {
  const auto& s = ctx.session;
  for (const auto& origin : s.Origins) {
    const std::size_t width = FieldWidth(s.Cart, origin.field);
    if (width == 0) continue;
    const std::string converted = CleanText(Utf8ToCp1252(origin.utf8));
    const std::string kept = FieldValue(s.Cart, origin.field);
    // Only where the record still holds the value made from this text: a rule or a target may
    // have replaced it since.
    if (kept.empty() || kept != CleanText(std::string_view(converted).substr(0, width))) continue;
    const std::size_t replaced =
        CountOf(converted, '?') - std::min(CountOf(converted, '?'), CountOf(origin.utf8, '?'));
    if (replaced > 0) {
      ctx.Note("text-replaced", origin.field + ": " + std::to_string(replaced) + " character" +
                                    (replaced == 1 ? "" : "s") + " not in Windows-1252 replaced by ? (\"" +
                                    origin.utf8 + "\")");
    }
    if (converted.size() > width) {
      ctx.Note("text-cut", origin.field + ": cut to the field's " + std::to_string(width) +
                               " characters (\"" + origin.utf8 + "\")");
    }
  }
}

// A scot chunk holds shorter texts than the record: what does not fit is cut. (Its cart number is
// no cut number a scot reader takes: the "not carried" warning tells.)
void NoteScotLosses(JobContext& ctx) {
  const auto& s = ctx.session;
  const auto check = [&](std::string_view field, const std::string& meant, const std::string& carried,
                         std::size_t width) {
    if (meant == carried || meant.size() <= width) return;
    ctx.Note("text-cut", std::string(field) + ": \"" + Cp1252ToUtf8(meant) + "\" is carried as \"" +
                             Cp1252ToUtf8(carried) + "\" (the scot chunk holds " + std::to_string(width) +
                             " characters)");
  };
  check("title", CleanText(s.Cart.Title), CleanText(s.Scot.Title), s.Scot.Title.bytes.size());
  check("artist", CleanText(s.Cart.Artist), CleanText(s.Scot.Artist), s.Scot.Artist.bytes.size());
}

// A packed name holds no colon, no control character, and no "/", "\\" or "+" (they become "_"):
// its texts lose them.
void NotePackedNameLosses(JobContext& ctx) {
  const auto& r = ctx.session.Cart;
  const auto check = [&](std::string_view field, const auto& value) {
    const std::string meant = CleanText(value);
    const std::string carried = PackedNamePart(value.view());
    if (meant.empty() || meant == carried) return;
    ctx.Note("text-cut", std::string(field) + ": \"" + Cp1252ToUtf8(meant) + "\" is carried as \"" +
                             Cp1252ToUtf8(carried) + "\" (a packed name holds no : / \\ +)");
  };
  check("cut", r.CutID);
  check("title", r.Title);
  check("artist", r.Artist);
}

}  // namespace

bool IsLoss(const Diagnostic& d) {
  return std::find(std::begin(kLossCodes), std::end(kLossCodes), d.code) != std::end(kLossCodes);
}

std::string ChunkKind(const ChunkInfo& chunk) {
  std::string id(TrimBlanks(chunk.id));
  if (chunk.id == "LIST" && !chunk.listType.empty()) id += "/" + std::string(TrimBlanks(chunk.listType));
  return id;
}

std::vector<std::string> ChunkKinds(std::string_view rendered) {
  std::vector<std::string> kinds;
  for (std::size_t at = 0; at + 8 <= rendered.size();) {
    ChunkInfo c;
    c.id = std::string(rendered.substr(at, 4));
    const uint32_t size = bytes::le32(rendered.data() + at + 4);
    if (c.id == "LIST" && size >= 4 && rendered.size() - at >= 12)
      c.listType = std::string(rendered.substr(at + 8, 4));
    kinds.push_back(ChunkKind(c));
    if (size > rendered.size() - at - 8) break;
    at += 8 + static_cast<std::size_t>(size);
    // A chunk of odd size is followed by its pad byte, where the renderer wrote one.
    if ((size & 1u) && at < rendered.size() && rendered[at] == '\0') ++at;
  }
  return kinds;
}

namespace {

// Whether the record holds values the source gave, rather than only the default record that a
// file without metadata gets.
bool RecordFromSource(const Session& s) {
  const auto& f = s.Flags;
  return f.CartFound || s.CartChunk || f.ListFound || f.XmldatRead || f.ScotFound || f.DispFound ||
         f.ApeFound || f.Av10Found || f.AirForceFound || !(s.Id3 == Id3SourceValues{}) ||
         std::any_of(s.Origins.begin(), s.Origins.end(),
                     [](const TextOrigin& o) { return o.field != "cut"; });
}

}  // namespace

void NoteFieldsNotCarried(JobContext& ctx) {
  if (!RecordFromSource(ctx.session)) return;
  const auto& r = ctx.session.Cart;
  std::vector<std::string> names;
  for (const auto field : FieldsNotCarried(ctx)) {
    // The audio carries its length; the timing notation is intro, segue and ending, each counted
    // on its own; the dates every default record gets are no value of the source.
    if (field == "length" || field == "user def") continue;
    // An ending only a cart or scot chunk gives; the default record's is none of the source's.
    if (field == "ending" && !ctx.session.Flags.CartFound && !ctx.session.CartChunk &&
        !ctx.session.Flags.ScotFound)
      continue;
    // A target that names its item by the file name carries a cut that is the name.
    if (field == "cut" && ToUpperAscii(CleanText(r.CutID)) ==
                              ToUpperAscii(Utf8ToCp1252(PathUtf8(ctx.session.File.DestinationPath.stem()))))
      continue;
    if (field == "start date" && CleanText(r.StartDate) == "01/01/2000") continue;
    if (field == "end date" && CleanText(r.EndDate) == "12/31/2037") continue;
    names.emplace_back(field);
  }
  if (names.empty()) return;
  ctx.Note("not-carried", "not carried by " + ctx.settings.ToText + ": " + JoinTexts(names, ", "));
}

void NoteLosses(JobContext& ctx, const std::vector<std::string>& destinationChunks) {
  NoteTextLosses(ctx);
  if (ctx.target().scot) NoteScotLosses(ctx);
  if (ctx.target().name) NotePackedNameLosses(ctx);
  // The source's chunks that reach the destination neither as the target's own nor kept.
  std::vector<std::string> dropped;
  for (const auto& c : ctx.session.Layout.Chunks) {
    if (IsContainerChunk(c)) continue;
    const std::string kind = ChunkKind(c);
    if (std::find(destinationChunks.begin(), destinationChunks.end(), kind) != destinationChunks.end())
      continue;
    if (std::find(dropped.begin(), dropped.end(), kind) == dropped.end()) dropped.push_back(kind);
  }
  if (!dropped.empty()) {
    ctx.Note("chunks-not-carried", "source chunks not carried: " + JoinTexts(dropped, ", "));
  }
}

std::vector<std::string> FileWarnings(const Session& session) {
  std::vector<std::string> out;
  // The chunk walk and the reading of the audio both tell of a data chunk cut short: said once.
  const bool audioTold = std::any_of(session.FileDiagnostics.begin(), session.FileDiagnostics.end(),
                                     [](const Diagnostic& d) { return d.code.starts_with("data-"); });
  for (const auto& d : session.FileDiagnostics) {
    if (!IsLoss(d)) continue;
    if (audioTold && d.code == "chunk-clamped" && d.chunk == "data") continue;
    std::string text = d.text;
    const std::string chunk(TrimBlanks(d.chunk));
    if (!chunk.empty() && text.find(chunk) == std::string::npos) text = chunk + " chunk: " + text;
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
  }
  return out;
}

}  // namespace airfoldex

#include "engine/verify.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <system_error>

#include "engine/catalogue.h"
#include "engine/inspect.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "model/time_text.h"
#include "mp3/mp3_decoder.h"
#include "riff/scot.h"
#include "riff/source_file.h"
#include "riff/staged_file.h"
#include "riff/wav.h"
#include "sidecars/daf_header.h"
#include "sidecars/packed_name.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// ---- what each target carries -------------------------------------------------------------------

// How a field of the record is compared once it is read back.
enum class Kind {
  Text,    // cut to `width` bytes (0: the record's own width), then compared whole
  Time,    // seconds, equal within `tolerance`
  Date,    // the same day, however the target writes it
  Ending,  // "C" or "F"
};

struct Carried {
  std::string_view name;
  Kind kind;
  double tolerance = 0;   // Time: how far apart two values may be and still be the same value
  std::size_t width = 0;  // Text: the width of the target's field
  // The destination carries the field for the system that imports it, but the reader here does
  // not take it back: it is not compared.
  bool readBack = true;
};

// What a target keeps of the segue.
enum class SegueRule {
  Start,        // where it starts
  LengthToEnd,  // how long before the segue end it starts; none stands for a default of its own
};

// How the meant record is made from the current file's session.
enum class MeantFrom {
  Record,     // the record as the assembly left it
  ScotChunk,  // the scot chunk as built, read the way the scot reader reads it
};

// Times kept in sample frames are compared to the frame; a millisecond covers the rounding of
// the seconds in between.
constexpr double kFrame = 0.001;

constexpr Carried kCut{"cut", Kind::Text};
constexpr Carried kTitle{"title", Kind::Text};
constexpr Carried kArtist{"artist", Kind::Text};
constexpr Carried kCategory{"category", Kind::Text};
constexpr Carried kUserDef{"user def", Kind::Text};
constexpr Carried kIntro{"intro", Kind::Time, kFrame};
constexpr Carried kSegue{"segue", Kind::Time, kFrame};
constexpr Carried kLength{"length", Kind::Time, kFrame};
constexpr Carried kEnding{"ending", Kind::Ending};
constexpr Carried kStartDate{"start date", Kind::Date};
constexpr Carried kEndDate{"end date", Kind::Date};

// A cart chunk read back as it was written: every field of the record.
constexpr std::array kCartFields{kCut,    kTitle,     kArtist,  kIntro,    kSegue,  kLength,
                                 kEnding, kStartDate, kEndDate, kCategory, kUserDef};

// The scot chunk: 43 bytes of title, 34 of artist, the intro in whole seconds, the segue in tenths,
// the length as minutes and seconds and the ending letter. Its reader names the item after the
// file, and takes none of the chunk's dates, which the chunk holds for the system that imports it.
constexpr std::array kScotFields{Carried{"title", Kind::Text, 0, 43},
                                 Carried{"artist", Kind::Text, 0, 34},
                                 kIntro,
                                 kSegue,
                                 Carried{"length", Kind::Time, 1.0},
                                 kEnding,
                                 Carried{"start date", Kind::Date, 0, 0, false},
                                 Carried{"end date", Kind::Date, 0, 0, false}};

// ENCO: a cart chunk, read without a database (a file with a cart chunk is never looked up).
constexpr std::array kEncoFields = kCartFields;

// Zetta: the XMLDAT sidecar wins over the cart chunk for every value it has. Its Cart is the
// destination's name and its times are whole seconds rounded up; its dates are the time of
// writing. The reader takes the segue from Runtime, which the sidecar does not write, and so reads
// every item longer than a second as a fade: neither the segue nor the ending comes back.
constexpr std::array kZettaFields{kTitle, kArtist, Carried{"intro", Kind::Time, 1.0},
                                  Carried{"length", Kind::Time, 1.0}};

// Arrakis/NextKast: everything comes from the packed name; the cart chunk is not read. The name
// keeps the intro and the outro (length less segue) in whole seconds; the length read back is the
// audio's; the type letter stands in for the category and decides the end date.
// The end date is in the name too, but its reader keeps it only for some types and years.
constexpr std::array kArrakisFields{kCut,
                                    kTitle,
                                    kArtist,
                                    Carried{"intro", Kind::Time, 0.5},
                                    Carried{"segue", Kind::Time, 1.0},
                                    kStartDate,
                                    Carried{"end date", Kind::Date, 0, 0, false}};

// AudioVault: the av10 chunk over a default record: texts, intro in seconds and the ending.
constexpr std::array kAudioVaultFields{kCut, kTitle, kArtist, kCategory, kIntro, kEnding};

// MediaTouch: a cart chunk with the intro and the segue only. Without both its reader takes the
// chunk for one without timers and keeps only its item texts, so the timing notation does not come
// back.
constexpr std::array kMediaTouchFields{kCut,    kTitle,     kArtist,  kIntro,   kSegue,
                                       kEnding, kStartDate, kEndDate, kCategory};

// BSI/Simian: the reader rebuilds the record from LIST/INFO. The intro is kept in whole seconds, the
// segue as its length before the segue end; the timing notation is made anew, and the length is
// the audio's. The list holds no start date, and its reader gives every item the default dates.
constexpr std::array kBsiFields{
    kCut,    kTitle,   kArtist, Carried{"intro", Kind::Time, 0.5}, Carried{"segue", Kind::Time, 0.5},
    kEnding, kCategory};

// Myriad: a cart chunk before the audio, which its reader keeps over the mediaItem sidecar and
// reads in sample frames (Myriad's own chunk, near the end, keeps the intro in tenths).
constexpr std::array kMyriadFields = kCartFields;

// Rivendell: the rdxl chunk over the cart chunk: its texts and times (milliseconds) win, its
// timing notation always ends cold.
constexpr std::array kRivendellFields{kCut,    kTitle,     kArtist,  kIntro,   kSegue,
                                      kLength, kStartDate, kEndDate, kCategory};

// Maestro: the ASC cart file holds the title (up to a " - "), the artist, the intro, the segue
// (AuxLength), the length (from the segue end) and the dates; its cart number is the file's.
constexpr std::array kMaestroFields{kTitle, kArtist, kIntro, kSegue, kLength, kStartDate, kEndDate};

struct TargetRow {
  FormatCode code;
  bool verifiable;
  std::span<const Carried> fields;
  MeantFrom meant = MeantFrom::Record;
  SegueRule segue = SegueRule::Start;
  bool underscoresAsSpaces = false;  // the reader takes "_" in a title or artist for a space
  bool packedTexts = false;          // the texts are parts of a packed file name
};

constexpr TargetRow kRows[] = {
    // Audio only: nothing of the record.
    {code::kWavPcm, true, {}},
    {code::kCartChunk, true, kCartFields},
    {code::kWideOrbitScott, true, kScotFields, MeantFrom::ScotChunk},
    {code::kEnco, true, kEncoFields},
    {code::kNextGenZetta, true, kZettaFields},
    {code::kArrakis, true, kArrakisFields, MeantFrom::Record, SegueRule::Start, false, true},
    {code::kPlayItLive, true, kCartFields},
    {code::kAudioVault, true, kAudioVaultFields},
    {code::kMediaTouch, true, kMediaTouchFields},
    {code::kRivendell, true, kRivendellFields},
    {code::kStationPlaylist, true, kCartFields},
    {code::kBsiSimian, true, kBsiFields, MeantFrom::Record, SegueRule::LengthToEnd, true},
    {code::kMyriad, true, kMyriadFields},
    // Maestro writes its ASC file and no audio: there is nothing its source reader (a .daf file)
    // could read back. The table still says what the file keeps.
    {code::kMaestro, false, kMaestroFields},
    // The report writes nothing.
    {code::kReportOnly, false, {}},
};

const TargetRow* RowFor(FormatCode code) {
  for (const auto& row : kRows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// ---- values of a record -------------------------------------------------------------------------

// "C" or "F" where the timing notation (intro/segue/ending) names an ending, else empty.
std::string NotationEnding(const CartRecord& r) {
  const std::string u = CleanText(r.UserDef);
  const std::size_t first = u.find('/');
  const std::size_t second = first == std::string::npos ? first : u.find('/', first + 1);
  if (second == std::string::npos) return {};
  const std::string ending = CleanText(u.substr(second + 1, u.find('/', second + 1) - second - 1));
  return ending == "C" || ending == "F" ? ending : std::string();
}

// Year, month and day of a date in any of the forms the targets write ("mm/dd/yyyy",
// "yyyy/mm/dd", "yyyy-mm-dd", "mm-dd-yyyy"); nothing for other texts.
std::optional<std::array<int, 3>> DateParts(std::string_view text) {
  std::array<int, 3> n{};
  std::array<std::size_t, 3> digits{};
  std::size_t part = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (part > 2) return std::nullopt;
      n[part] = n[part] * 10 + (c - '0');
      ++digits[part];
    } else if ((c == '/' || c == '-' || c == '_') && part < 3 && digits[part] > 0) {
      ++part;
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits[2] == 0) return std::nullopt;
  if (digits[0] == 4) return std::array<int, 3>{n[0], n[1], n[2]};
  if (digits[2] == 4) return std::array<int, 3>{n[2], n[0], n[1]};
  return std::nullopt;
}

// What a record holds for one field, as the target would compare it: a text (Windows-1252), or
// seconds for a time.
struct Value {
  std::string text;
  double seconds = 0;
};

struct RecordView {
  const CartRecord& record;
  const WaveFormat& format;
  TimerReadRules rules;
  uint64_t audioBytes = 0;
};

double Seconds(const RecordView& v, std::string_view id) {
  const double seconds = GetTimerSeconds(v.record, v.format, id, v.rules);
  // A time more than a second past the end of the audio is dropped by every reader as damage; one
  // less than a second past it (a notation's rounding) is taken for the end.
  const double audio =
      v.format.AvgBytesPerSec ? static_cast<double>(v.audioBytes) / v.format.AvgBytesPerSec : 0;
  if (seconds > audio + 1) return 0;
  return std::min(seconds, audio);
}

// The segue start: MediaTouch keeps it under "SEG ".
double SegueSeconds(const RecordView& v, SegueRule rule) {
  double segue = Seconds(v, "SEGs");
  if (segue == 0) segue = Seconds(v, "SEG ");
  if (rule == SegueRule::Start || segue == 0) return segue;
  const double end = Seconds(v, "SEGe");
  return end == 0 ? 0 : end - segue;
}

std::string Unscored(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return CleanText(text);
}

Value ValueOf(const RecordView& v, const TargetRow& row, std::string_view name) {
  const CartRecord& r = v.record;
  // A text as the target holds it: a packed name's part (without the characters a name cannot
  // hold; the warnings tell), a list's text whose "_" reads as a space.
  const auto text = [&row](const auto& field) {
    if (row.packedTexts) return PackedNamePart(field.view());
    return row.underscoresAsSpaces ? Unscored(CleanText(field)) : CleanText(field);
  };
  if (name == "cut") return {row.packedTexts ? PackedNamePart(r.CutID.view()) : CleanText(r.CutID)};
  if (name == "title") return {text(r.Title)};
  if (name == "artist") return {text(r.Artist)};
  if (name == "category") return {CleanText(r.Category)};
  if (name == "user def") return {CleanText(r.UserDef)};
  if (name == "start date") return {CleanText(r.StartDate)};
  if (name == "end date") return {CleanText(r.EndDate)};
  if (name == "ending") return {NotationEnding(r)};
  if (name == "intro") return {{}, Seconds(v, "INT ")};
  if (name == "segue") return {{}, SegueSeconds(v, row.segue)};
  if (name == "length") return {{}, Seconds(v, "AUDe")};
  return {};
}

constexpr std::array<std::string_view, 11> kFieldNames{"cut",      "title",    "artist",  "intro",
                                                       "segue",    "length",   "ending",  "start date",
                                                       "end date", "category", "user def"};

bool IsTimeField(std::string_view name) { return name == "intro" || name == "segue" || name == "length"; }

bool HoldsValue(const RecordView& v, const TargetRow& row, std::string_view name) {
  const Value value = ValueOf(v, row, name);
  return IsTimeField(name) ? value.seconds != 0 : !value.text.empty();
}

std::string ShownTime(double seconds) { return NumberText(std::round(seconds * 1000) / 1000); }

// ---- the audio ----------------------------------------------------------------------------------

// FNV-1a over 64 bits, fed block by block.
struct AudioHash {
  uint64_t value = 14695981039346656037ull;
  uint64_t bytes = 0;
  void Add(const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      value ^= static_cast<unsigned char>(data[i]);
      value *= 1099511628211ull;
    }
    bytes += n;
  }
};

// The audio bytes of a file from `start`, `length` of them at most, read through in blocks.
AudioHash HashRange(const SourceFile& file, uint64_t start, uint64_t length) {
  AudioHash hash;
  if (start >= file.size()) return hash;
  length = std::min(length, file.size() - start);
  std::string buffer(1 << 16, '\0');
  while (hash.bytes < length) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), length - hash.bytes));
    const std::size_t got = file.ReadInto(start + hash.bytes, buffer.data(), want);
    if (got == 0) break;
    hash.Add(buffer.data(), got);
  }
  return hash;
}

// The audio of a WAV as its layout places it (the copy takes what the file really holds).
AudioHash HashWavAudio(const SourceFile& file, const WavLayout& layout) {
  return HashRange(file, layout.DataOffset + 8, layout.AudioBytes);
}

// An MP3 source (or the MPEG audio of a .daf file) was copied from a decoded WAV that is gone once
// its destination is written: it is decoded again, into the system's temporary folder, and the
// decoding hashed. Nothing when it cannot be decoded again (the reason in `why`).
std::optional<AudioHash> HashDecodedAgain(const SourceFile& original, bool daf, std::string& why) {
  Mp3Stream stream;
  if (daf) {
    const uint64_t start = kDafHeaderSize;
    if (original.size() <= start) {
      why = "the .daf file holds no audio";
      return std::nullopt;
    }
    const uint64_t held = original.size() - start;
    const uint32_t length = DafDataLength(ParseDafHeader(original.Read(0, kDafHeaderSize)));
    stream =
        DescribeMp3Range(original, start, start + (length != 0 ? std::min<uint64_t>(length, held) : held));
  } else {
    stream = DescribeMp3(original);
  }
  if (!stream.ok) {
    why = stream.problem;
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) {
    why = "no temporary folder: " + ec.message();
    return std::nullopt;
  }
  fs::path wav;
  for (int attempt = 0; attempt < 16; ++attempt) {
    wav = TemporaryPathFor(folder / original.path().filename(), attempt);
    if (!fs::exists(wav, ec)) break;
  }
  struct Removed {
    const fs::path& path;
    ~Removed() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } removed{wav};
  const Mp3Decoding decoded = DecodeMp3ToWav(original, stream, wav);
  if (!decoded.ok) {
    why = decoded.problem;
    return std::nullopt;
  }
  const SourceFile file(wav);
  WaveFormat format;
  WavLayout layout;
  if (!IdentifyWav(file, format, layout)) {
    why = "the decoded audio cannot be read";
    return std::nullopt;
  }
  return HashWavAudio(file, layout);
}

// The audio that was copied into the destination, hashed. Nothing when it cannot be had again.
std::optional<AudioHash> SourceAudio(const JobContext& ctx, std::string& why) {
  const Session& s = ctx.session;
  const SourceSystem& from = ctx.source();
  // The file the assembly copied from, while it is still open (a decoded MP3 included).
  if (s.Source && s.Source->open()) return HashWavAudio(*s.Source, s.Layout);
  const bool daf = from.files == SourceFiles::Daf;
  std::unique_ptr<SourceFile> reopened;
  const SourceFile* original = s.Original.get();
  if (!original || !original->open()) {
    reopened = std::make_unique<SourceFile>(s.File.SourcePath);
    original = reopened.get();
  }
  if (!original->open()) {
    why = "the source cannot be opened again";
    return std::nullopt;
  }
  bool mpeg = from.files == SourceFiles::Mp3;
  if (daf) {
    const std::string head = original->Read(kDafHeaderSize, 2);
    mpeg = head.size() == 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
           static_cast<unsigned char>(head[1]) >= 0xE0;
  }
  if (mpeg) return HashDecodedAgain(*original, daf, why);
  return HashWavAudio(*original, s.Layout);
}

std::string FromTextOf(FormatCode code) {
  for (const auto& e : Entries(FormatList::From)) {
    if (e.code == code) return std::string(e.text);
  }
  return {};
}

std::vector<std::string> Verify(JobContext& ctx, const fs::path& written) {
  const FormatCode to = ctx.settings.ToCode;
  const TargetRow* row = RowFor(to);
  if (!row || !row->verifiable || !CanVerify(to)) return {};
  const auto unreadable = [](const std::string& why) {
    return std::vector<std::string>{"the destination cannot be read back: " + why};
  };

  // The target's own reader, as for a job that takes the destination as its source. The target
  // chosen for it is a plain one, so that no rule of a target rebuilds what was read.
  const InspectedFile back = InspectSource(written, to, code::kWavPcm, FromTextOf(to));
  const Session& found = back.State;
  if (!back.Readable || !found.Flags.WavIdentified || !found.Source) {
    std::string why = found.File.FailureReason;
    if (why.empty() && !back.Messages.empty()) why = back.Messages.front();
    if (why.empty()) why = "it is not a WAV file";
    return unreadable(why);
  }

  std::vector<std::string> out;
  const Session& s = ctx.session;
  // The meant record: as the assembly left it, or for a scot target the chunk it built, read back
  // the way that target's reader reads it.
  CartRecord scotRecord;
  if (row->meant == MeantFrom::ScotChunk) {
    ResetCartRecord(scotRecord);
    const ScotCartInputs in{s.Format,
                            static_cast<uint32_t>(std::min<uint64_t>(s.Layout.AudioBytes, UINT32_MAX)),
                            Utf8ToCp1252(BaseKeyOf(PathUtf8(written.filename())))};
    ApplyScotToCart(s.Scot, scotRecord, in);
  }
  const bool meantFromScot = row->meant == MeantFrom::ScotChunk;
  const RecordView meant{meantFromScot ? scotRecord : s.Cart, s.Format,
                         meantFromScot ? TimerReadRules{} : ctx.timerRules(), s.Layout.AudioBytes};
  const RecordView read{found.Cart, found.Format,
                        TimerReadRules{SourceSystemFor(to).myriadTimers && !found.File.ExplicitTimers},
                        found.Layout.AudioBytes};

  for (const Carried& field : row->fields) {
    if (!field.readBack) continue;
    // A value the record does not hold was not written: what the reader fills in there is its own.
    if (!HoldsValue(meant, *row, field.name)) continue;
    const Value want = ValueOf(meant, *row, field.name);
    const Value got = ValueOf(read, *row, field.name);
    bool same = true;
    std::string wantText = want.text;
    std::string gotText = got.text;
    switch (field.kind) {
      case Kind::Text:
        // A text cut to the target's width is reported where the destination is assembled.
        if (field.width && wantText.size() > field.width)
          wantText = CleanText(wantText.substr(0, field.width));
        same = wantText == gotText;
        break;
      case Kind::Time:
        same = std::abs(want.seconds - got.seconds) < field.tolerance + 1e-9;
        wantText = Utf8ToCp1252(ShownTime(want.seconds));
        gotText = Utf8ToCp1252(ShownTime(got.seconds));
        break;
      case Kind::Date: {
        const auto a = DateParts(wantText);
        const auto b = DateParts(gotText);
        same = a && b ? *a == *b : wantText == gotText;
        break;
      }
      case Kind::Ending:
        same = wantText == gotText;
        break;
    }
    if (!same) {
      out.push_back(std::string(field.name) + ": written \"" + Cp1252ToUtf8(wantText) + "\", read back \"" +
                    Cp1252ToUtf8(gotText) + "\"");
    }
  }

  std::string why;
  const std::optional<AudioHash> source = SourceAudio(ctx, why);
  const AudioHash dest = HashWavAudio(*found.Source, found.Layout);
  if (!source) {
    out.push_back("audio: the source's audio cannot be read again (" + why + ")");
  } else if (source->bytes != dest.bytes) {
    out.push_back("audio: " + std::to_string(source->bytes) + " bytes in the source, " +
                  std::to_string(dest.bytes) + " in the destination");
  } else if (source->value != dest.value) {
    out.push_back("audio: the destination's samples differ from the source's");
  }
  return out;
}

}  // namespace

bool CanVerify(FormatCode toCode) {
  const TargetRow* row = RowFor(toCode);
  const TargetSystem& target = TargetSystemFor(toCode);
  return row && row->verifiable && target.writesFile && target.writesAudio &&
         SourceSystemFor(toCode).code == toCode;
}

std::vector<std::string_view> CarriedFields(FormatCode toCode) {
  std::vector<std::string_view> out;
  if (const TargetRow* row = RowFor(toCode)) {
    for (const Carried& field : row->fields) out.push_back(field.name);
  }
  return out;
}

std::vector<std::string_view> FieldsNotCarried(const JobContext& ctx) {
  const TargetSystem& target = ctx.target();
  if (!target.writesFile) return {};
  const std::vector<std::string_view> carried = CarriedFields(ctx.settings.ToCode);
  const RecordView v{ctx.session.Cart, ctx.session.Format, ctx.timerRules(), ctx.session.Layout.AudioBytes};
  // The record's values as a cart chunk holds them.
  const TargetRow plain{ctx.settings.ToCode, false, {}};
  std::vector<std::string_view> out;
  for (const std::string_view name : kFieldNames) {
    if (std::find(carried.begin(), carried.end(), name) != carried.end()) continue;
    if (HoldsValue(v, plain, name)) out.push_back(name);
  }
  return out;
}

std::vector<std::string> VerifyDestination(JobContext& ctx, const fs::path& written) {
  try {
    return Verify(ctx, written);
  } catch (const std::exception& e) {
    return {std::string("the destination cannot be read back: ") + e.what()};
  } catch (...) {
    return {"the destination cannot be read back: unexpected error"};
  }
}

}  // namespace airfoldex

// airfoldex-cli inspect: what the program sees in source files.

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "engine/catalogue.h"
#include "engine/inspect.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "model/time_text.h"

namespace airfoldex::cli {

namespace {

// Reports, for each source file, what the engine's inspection finds: the chunk list, the audio
// format, the reader flags, the LIST/INFO and DISP text, the record the chosen FROM system builds
// with its post timers, and file diagnostics. RunInspect resolves --from (default "cart") and the
// optional --to through the catalogue, and suggests the nearest name when one is unknown. It then
// runs InspectSource on each named path that exists and is a regular file. Results are printed as
// text blocks by PrintText, or collected through JsonOf into one JSON array printed at the end.
// Any missing, non-regular or unreadable file sets the failure status, and the remaining files are
// still processed.
constexpr OptionSpec kOptions[] = {
    {"from", 0, "NAME", "read the files as this \"Convert From\" system does (default: cart)"},
    {"to", 0, "NAME", "as for a job into this \"Convert To\" system (some readers depend on it)"},
    {"json", 0, "", "one JSON document: an array with one object per file"},
};

constexpr CommandSpec kInspect{
    "inspect",
    "FILE... [--from NAME] [--to NAME] [--json]",
    "Shows what the program sees in source files: the chunk list, the audio format, what the\n"
    "readers found, and the record the FROM system's readers build, with its post timers.\n"
    "Nothing is written.",
    kOptions,
    "Exit status: 0 every file is readable for that system, 1 one is not (or does not exist),\n"
    "2 the request was refused.",
    "  airfoldex-cli inspect --from playitlive --json song.wav",
};

// Ids are four bytes that may hold anything; shown as text they keep printable ASCII only.
std::string ShownId(std::string_view id) {
  // Printable ASCII passes through and every other byte becomes a \xNN escape, so an id of
  // 'd','a','t' followed by a NUL shows as dat\x00.
  std::string out;
  for (unsigned char c : id) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      // "\xNN" takes five bytes with its terminator, which fits in buf.
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// A timer id as stored, NULs left out: "INT " keeps its space.
std::string WithoutNuls(std::string_view id) {
  // Every NUL is dropped, wherever it sits in the id, not only at the end.
  std::string out;
  for (char c : id) {
    if (c != '\0') out.push_back(c);
  }
  return out;
}

// Unknown tags fall back to their decimal number, e.g. tag 2 gives "format 2".
std::string FormatName(uint16_t tag) {
  switch (tag) {
    case 1:
      return "PCM";
    case 3:
      return "IEEE float";
    case 0x50:
      return "MPEG";
    case 0x55:
      return "MPEG Layer III";
    case 0xFFFE:
      return "extensible";
    default:
      return "format " + std::to_string(tag);
  }
}

struct Flag {
  const char* name;
  bool value;
};

// This order is the order of the "found" line and of the JSON "flags" object; RecordBuilt comes
// from the file state, not from the reader flags.
std::vector<Flag> Flags(const InspectedFile& f) {
  const auto& p = f.State.Flags;
  return {{"WavIdentified", p.WavIdentified}, {"CartFound", p.CartFound},
          {"ScotFound", p.ScotFound},         {"ListFound", p.ListFound},
          {"DispFound", p.DispFound},         {"ApeFound", p.ApeFound},
          {"Av10Found", p.Av10Found},         {"XmldatRead", p.XmldatRead},
          {"AirForceFound", p.AirForceFound}, {"RecordBuilt", f.State.File.RecordBuilt}};
}

std::string JsonOf(const InspectedFile& f, const std::string& from) {
  const auto& fmt = f.State.Format;
  const auto& layout = f.State.Layout;
  std::string j =
      "{\"file\":" + JsonString(PathUtf8(f.Path)) + ",\"from\":" + JsonString(from) + ",\"chunks\":[";
  for (std::size_t i = 0; i < f.Chunks.size(); ++i) {
    const auto& c = f.Chunks[i];
    j += (i ? "," : "") + std::string("{\"id\":") + JsonString(Cp1252ToUtf8(c.id)) +
         ",\"offset\":" + std::to_string(c.offset) + ",\"size\":" + std::to_string(c.size) + "}";
  }
  // DataSize here is the data chunk's size field; the text form also shows the audio byte count
  // when the two differ.
  j += "],\"format\":{\"FormatTag\":" + std::to_string(fmt.FormatTag) +
       ",\"Channels\":" + std::to_string(fmt.Channels) +
       ",\"SamplesPerSec\":" + std::to_string(fmt.SamplesPerSec) +
       ",\"AvgBytesPerSec\":" + std::to_string(fmt.AvgBytesPerSec) +
       ",\"BlockAlign\":" + std::to_string(fmt.BlockAlign) +
       ",\"BitsPerSample\":" + std::to_string(fmt.BitsPerSample) +
       ",\"DataOffset\":" + std::to_string(layout.DataOffset) +
       ",\"DataSize\":" + std::to_string(layout.DataSize) + "},\"flags\":{";
  const auto flags = Flags(f);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    j += (i ? "," : "") + JsonString(flags[i].name) + ":" + (flags[i].value ? "true" : "false");
  }
  j += "},\"list\":{";
  // Only non-empty LIST/INFO values are emitted, in kListInfoTags order; firstTag decides whether
  // a comma goes first.
  bool firstTag = true;
  for (const auto& tag : kListInfoTags) {
    const std::string& value = f.State.ListInfo.Get(tag.tag);
    if (value.empty()) continue;
    j += (firstTag ? "" : ",") + JsonString(tag.tag) + ":" + JsonString(Cp1252ToUtf8(value));
    firstTag = false;
  }
  j += "},\"disp\":" + JsonString(Cp1252ToUtf8(f.State.Disp.DispText)) + ",\"record\":{";
  const auto& r = f.State.Cart;
  // Each text field ends with a comma, which is closed by LevelReference, always appended next.
  for (const auto& [name, value] : RecordTextFields(r))
    j += JsonString(name) + ":" + JsonString(Cp1252ToUtf8(value)) + ",";
  j += "\"LevelReference\":" + std::to_string(r.LevelReference) + "},\"timers\":[";
  for (std::size_t k = 0; k < r.PostTimers.size(); ++k) {
    const auto& t = r.PostTimers[k];
    // A slot without an id holds no timer, whatever number it carries.
    const bool used = !CleanText(t.Id).empty();
    // Unused slots still appear, with null value and seconds, so each array index stays equal to
    // its slot number.
    j += (k ? "," : "") + std::string("{\"slot\":") + std::to_string(k) +
         ",\"id\":" + JsonString(Cp1252ToUtf8(WithoutNuls(t.Id.view()))) +
         ",\"value\":" + (used ? std::to_string(TimerFrames(t)) : "null") +
         ",\"seconds\":" + (used ? NumberText(GetTimerSeconds(r, fmt, std::string(t.Id.view()))) : "null") +
         "}";
  }
  j += "],\"notes\":[";
  for (std::size_t k = 0; k < f.State.FileDiagnostics.size(); ++k) {
    const auto& d = f.State.FileDiagnostics[k];
    j += (k ? "," : "") + std::string("{\"code\":") + JsonString(d.code) +
         ",\"chunk\":" + JsonString(d.chunk) + ",\"offset\":" + std::to_string(d.offset) +
         ",\"text\":" + JsonString(d.text) + "}";
  }
  return j + "]}";
}

void PrintText(const InspectedFile& f, const std::string& from) {
  const auto& fmt = f.State.Format;
  const auto& layout = f.State.Layout;
  std::printf("%s\n", PathUtf8(f.Path).c_str());
  // No chunks means no RIFF WAVE chunk list was found; otherwise the list is either well-formed or
  // damaged.
  std::printf("  chunks    %s\n", f.Chunks.empty()        ? "no RIFF WAVE chunk list"
                                  : f.ChunkListWellFormed ? "well-formed chunk list"
                                                          : "damaged chunk list (walked as far as it goes)");
  for (const auto& c : f.Chunks) {
    // Chunks marked clamped are flagged as running past the end of the file.
    std::printf("            %-6s at %10llu  size %10u%s\n", ("'" + ShownId(c.id) + "'").c_str(),
                static_cast<unsigned long long>(c.offset), c.size, c.clamped ? "  (runs past the end)" : "");
  }
  // The format and data-chunk lines appear only for a file identified as WAV.
  if (f.State.Flags.WavIdentified) {
    std::printf("  format    %s, %u ch, %u Hz, %u bit, %u bytes/s, block %u\n",
                FormatName(fmt.FormatTag).c_str(), fmt.Channels, fmt.SamplesPerSec, fmt.BitsPerSample,
                fmt.AvgBytesPerSec, fmt.BlockAlign);
    // An empty length text leaves out the parenthesised part of the audio line.
    const std::string length = AudioLengthText(static_cast<uint32_t>(layout.AudioBytes), fmt, false);
    // The audio as it is copied; a size field that says otherwise is named beside it.
    const std::string declared = layout.DataSize == layout.AudioBytes
                                     ? std::string()
                                     : ", its size field says " + std::to_string(layout.DataSize);
    std::printf("  audio     data chunk at %llu, %llu bytes%s%s\n",
                static_cast<unsigned long long>(layout.DataOffset),
                static_cast<unsigned long long>(layout.AudioBytes),
                length.empty() ? "" : (" (" + length + ")").c_str(), declared.c_str());
  }
  // A non-WAV file with a sample rate and audio bytes is taken as MPEG. Sample frames are
  // AudioBytes / BlockAlign in integer division, e.g. 1,764,000 bytes with block 4 at 44100 Hz
  // give 441000 frames (10.000 s).
  if (!f.State.Flags.WavIdentified && fmt.SamplesPerSec != 0 && layout.AudioBytes != 0) {
    // An MP3: what its decoding would write, from its frame headers.
    std::printf(
        "  audio     MPEG frames, decoded to PCM, %u ch, %u Hz, %u bit: %llu sample frames (%.3f s)\n",
        fmt.Channels, fmt.SamplesPerSec, fmt.BitsPerSample,
        static_cast<unsigned long long>(layout.AudioBytes / fmt.BlockAlign),
        static_cast<double>(layout.AudioBytes / fmt.BlockAlign) / fmt.SamplesPerSec);
  }
  // Names of the flags that are set, joined with ", ", or "nothing" when none are set.
  std::string found;
  for (const auto& flag : Flags(f)) {
    if (flag.value) found += std::string(found.empty() ? "" : ", ") + flag.name;
  }
  std::printf("  found     %s\n", found.empty() ? "nothing" : found.c_str());
  // The LIST/INFO values and the DISP text as the readers left them.
  const char* label = "  list      ";
  for (const auto& tag : kListInfoTags) {
    const std::string& value = f.State.ListInfo.Get(tag.tag);
    if (value.empty()) continue;
    std::printf("%s%.*s  %s\n", label, static_cast<int>(tag.tag.size()), tag.tag.data(),
                Cp1252ToUtf8(value).c_str());
    label = "            ";
  }
  if (!f.State.Disp.DispText.empty())
    std::printf("  disp      %s\n", Cp1252ToUtf8(f.State.Disp.DispText).c_str());
  for (const auto& m : f.Messages) std::printf("  message   %s\n", m.c_str());
  // For an unreadable file the record, timers and notes are skipped, and the blank line still ends
  // the block.
  if (!f.Readable) {
    std::printf("  record    none: the \"%s\" chain does not accept this file\n\n", from.c_str());
    return;
  }
  std::printf("  record    as the \"%s\" chain builds it\n", from.c_str());
  const auto& r = f.State.Cart;
  for (const auto& [name, value] : RecordTextFields(r)) {
    if (value.empty()) continue;
    // Multi-line texts (tag text) continue under their first line.
    std::string shown = ReplaceAll(ReplaceAll(Cp1252ToUtf8(value), "\r\n", "\n"), "\r", "\n");
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
    shown = ReplaceAll(shown, "\n", "\n" + std::string(32, ' '));
    std::printf("            %-19s %s\n", name.c_str(), shown.c_str());
  }
  // LevelReference is printed only when non-zero.
  if (r.LevelReference != 0) std::printf("            %-19s %d\n", "LevelReference", r.LevelReference);
  std::printf("  timers\n");
  for (std::size_t k = 0; k < r.PostTimers.size(); ++k) {
    const auto& t = r.PostTimers[k];
    if (CleanText(t.Id).empty()) continue;  // no id, no timer
    // Seconds come from GetTimerSeconds with the file's format; the column beside them is the raw
    // frame count.
    const double seconds = GetTimerSeconds(r, fmt, std::string(t.Id.view()));
    // Milliseconds are what a person compares: 45.5 s, not 45.49886621315193 s.
    std::printf("            %zu  %-6s %10u  %.3f s\n", k,
                ("'" + ShownId(WithoutNuls(t.Id.view())) + "'").c_str(), TimerFrames(t), seconds);
  }
  for (const auto& d : f.State.FileDiagnostics) {
    std::printf("  note      %s: %s\n", d.code.c_str(), d.text.c_str());
  }
  std::printf("\n");
}

}  // namespace

int RunInspect(const std::vector<std::string>& args) {
  Args parsed;
  switch (ParseArgs(kInspect, args, parsed)) {
    case ParseResult::kHelp:
      return kExitOk;
    case ParseResult::kError:
      return kExitRefused;
    case ParseResult::kOk:
      break;
  }
  if (parsed.Positional().empty()) return UsageError(kInspect, "inspect needs at least one file.");
  // Without --from the "cart" system is used.
  const std::string fromName = parsed.Value("from").value_or("cart");
  const auto from = FindEntryByName(FormatList::From, fromName);
  // Without --to the index is -1, which still counts as found, so only a named but unknown --to is
  // refused.
  const auto to =
      parsed.Has("to") ? FindEntryByName(FormatList::To, *parsed.Value("to")) : std::optional<int>(-1);
  if (!from || !to) {
    // FROM is checked first, so when both names are unknown only the FROM one is reported.
    const FormatList list = !from ? FormatList::From : FormatList::To;
    const std::string name = !from ? fromName : *parsed.Value("to");
    std::string message = "Unknown " + std::string(!from ? "FROM" : "TO") + " system \"" + name + "\".";
    // A "Did you mean" hint is added only when NearestEntry returns an entry.
    if (const auto near = NearestEntry(list, name)) {
      message +=
          " Did you mean \"" + std::string(Entries(list)[static_cast<std::size_t>(*near)].name) + "\"?";
    }
    return UsageError(kInspect, message + " airfoldex-cli formats --long lists them.");
  }
  const std::string fromText(SelectedText(FormatList::From, *from));
  const bool json = parsed.Has("json");
  int status = kExitOk;
  std::string array;
  for (const auto& file : parsed.Positional()) {
    // With an error_code the filesystem checks do not throw; a failed check yields false and the
    // file is reported and skipped.
    std::error_code ec;
    if (!std::filesystem::exists(UserPath(file), ec)) {
      std::fprintf(stderr, "%s: No such file\n", file.c_str());
      status = kExitFailures;
      continue;
    }
    if (!std::filesystem::is_regular_file(UserPath(file), ec)) {
      std::fprintf(stderr, "%s: not a regular file\n", file.c_str());
      status = kExitFailures;
      continue;
    }
    const auto inspected = InspectSource(UserPath(file), SelectedCode(FormatList::From, *from),
                                         SelectedCode(FormatList::To, *to), fromText);
    // An unreadable file still gets its output; it only changes the exit status.
    if (!inspected.Readable) status = kExitFailures;
    if (json) {
      // The JSON keys are fixed; what the readers would have shown goes to stderr.
      for (const auto& m : inspected.Messages) std::fprintf(stderr, "%s: %s\n", file.c_str(), m.c_str());
      // Objects are separated by ",\n", so each file's object starts on its own line inside the
      // array.
      array += (array.empty() ? "" : ",\n") + JsonOf(inspected, fromText);
    } else {
      PrintText(inspected, fromText);
    }
  }
  // The array is printed even when no file got through, as "[]".
  if (json) std::printf("[%s]\n", array.c_str());
  return status;
}

}  // namespace airfoldex::cli

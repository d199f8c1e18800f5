/*
 * Builds destination file names from record fields and reads metadata back out of source file
 * names, both driven by the digits of a NamingRules field order. BuildDestinationName walks
 * positions 1 to 6 of the order and appends each field's text or timing with the separator after
 * it. It then trims the last separator, adds ".wav", puts a track number in front and converts the
 * Windows-1252 result into a safe UTF-8 name. RecordNamingFields gathers those fields from a
 * CartRecord and writes a default segue and the timing notation back into it. ReadSourceFileName
 * goes the other way: it splits a name at the separator and writes each part into the record.
 */
#include "naming/file_naming.h"

#include <exception>

#include "model/ascii_text.h"
#include "model/platform.h"
#include "model/text_codec.h"

namespace airfoldex {

namespace {

// What each strip flag removes.
constexpr std::string_view kStripped[6][4] = {
    {"_"}, {"/", "\\", "|"}, {"(", ")", "[", "]"}, {"'", "\""}, {".", ","}, {"-"},
};

// The digit at a 1-based position of a field order; 0 past its end or for anything but a digit.
int FieldAt(std::string_view order, std::size_t position) {
  // An order shorter than six or seven digits just ends early: positions past its end give 0,
  // which every switch ignores.
  if (position > order.size()) return 0;
  const char c = order[position - 1];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

std::string StripText(std::string_view text, const NamingRules& rules, NamingSide side) {
  std::string out(text);
  // Flags 0 to 5 remove the fixed sets in kStripped, flag 6 removes StripUser and flag 7
  // StripUser2, in that order, so an earlier removal can change what a later one finds.
  for (std::size_t flag = 0; flag < rules.Strip.size(); ++flag) {
    if (rules.Strip[flag] != 1) continue;
    if (flag < 6) {
      for (const std::string_view what : kStripped[flag]) {
        // Rows of kStripped are padded to four with empty views, and those are skipped.
        if (!what.empty()) out = ReplaceAll(std::move(out), what, "");
      }
    } else {
      const std::string& user = flag == 6 ? rules.StripUser : rules.StripUser2;
      if (!user.empty()) out = ReplaceAll(std::move(out), user, "");
    }
  }
  // Only the first character must be a digit and the third a space or underscore. "01 Abba"
  // becomes " Abba", and so does "1x Abba". An empty TrackNumbers counts as set here.
  if (side == NamingSide::Source && rules.TrackNumbers != "0" && out.size() >= 3 &&
      (out[2] == ' ' || out[2] == '_') && out[0] >= '0' && out[0] <= '9') {
    out.erase(0, 2);
  }
  if (side == NamingSide::Destination) {
    for (const char c : std::string_view("/\\:*?<>|\""))
      out = ReplaceAll(std::move(out), std::string(1, c), "");
  }
  return out;
}

std::string SeparatorText(const NamingRules& rules) {
  return ReplaceAll(ReplaceAll(rules.Separator, "/-/", " - "), "/", " ");
}

std::string SafeFileName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Path separators and characters the platform forbids become "_", bytes below 0x20 and 0x7F
    // are dropped, and bytes from 0x80 up pass, so UTF-8 sequences stay whole.
    if (c == '/' || c == '\\' || ForbiddenInFileName(c)) {
      out.push_back('_');
    } else if (b >= 0x20 && b != 0x7F) {
      out.push_back(c);
    }
  }
  if (out == "." || out == "..") out = "_";
  return out;
}

std::string BuildDestinationName(const NamingFields& fields, const NamingRules& rules) {
  const std::string sep = SeparatorText(rules);
  // An intro as long as the item counts as none, so its timing prints as zero.
  const double intro = fields.introSeconds == fields.lengthSeconds ? 0 : fields.introSeconds;
  std::string name;
  for (std::size_t position = 1; position <= 6; ++position) {
    switch (FieldAt(rules.FieldOrder, position)) {
      case 1:
      case 2: {
        const std::string text =
            CleanText(FieldAt(rules.FieldOrder, position) == 1 ? fields.artist : fields.title);
        // An empty artist or title adds neither text nor separator, so no doubled separator
        // appears. The timing and ending fields always add both.
        if (!text.empty()) name += StripText(text, rules, NamingSide::Destination) + sep;
        break;
      }
      case 3:
        name += FormatMinSec(RoundHalfEven(intro), true) + sep;
        break;
      case 4:
        name += FormatMinSec(RoundHalfEven(fields.segueSeconds), false) + sep;
        break;
      case 5:
        name += FormatMinSec(RoundHalfEven(fields.lengthSeconds), false) + sep;
        break;
      case 6:
        name += std::string(fields.fade ? "F" : "C") + sep;
        break;
      // The cut number adds no separator, so when it comes last the name does not end with one and
      // the ".wav" test below decides the ending.
      case 7:
        name += CleanText(fields.cutId);
        break;
      default:
        break;
    }
  }
  // A trailing separator is cut and replaced by ".wav". Otherwise ".wav" is added only when the
  // name holds none in any letter case, so a cut number such as "X.WAV" keeps its own ending.
  if (!sep.empty() && name.ends_with(sep)) {
    name.resize(name.size() - sep.size());
    name += ".wav";
  } else if (ToLowerAscii(name).find(".wav") == std::string::npos) {
    name += ".wav";
  }
  // Every colon, those of the timing texts included, is removed only after the ending is settled.
  name = ReplaceAll(std::move(name), ":", "");
  if (name == ".wav") return "";
  if (rules.TrackNumbers != "0" && !rules.TrackNumbers.empty() && fields.track > 0) {
    const std::string number = std::to_string(fields.track);
    // Padded to two digits only: track 3 gives "03 ", and track 123 stays "123 ".
    name = std::string(number.size() < 2 ? 2 - number.size() : 0, '0') + number + " " + name;
  }
  // The name is built as Windows-1252 and converted only here, so SafeFileName sees UTF-8 and
  // keeps its multibyte characters.
  return SafeFileName(Cp1252ToUtf8(name));
}

NamingFields RecordNamingFields(CartRecord& record, const WaveFormat& format, TimerReadRules rules) {
  NamingFields f;
  f.artist = CleanText(record.Artist);
  f.title = CleanText(record.Title);
  f.cutId = CleanText(record.CutID);
  f.introSeconds = GetTimerSeconds(record, format, "INT ", rules);
  f.lengthSeconds = GetTimerSeconds(record, format, "AUDe", rules);
  f.segueSeconds = GetTimerSeconds(record, format, "SEGs", rules);
  // The ending is read from the old notation before it is rewritten below, so an "F" anywhere in
  // UserDef keeps the item fading.
  const bool fade = record.UserDef.view().find('F') != std::string_view::npos;
  f.fade = fade;
  if (f.introSeconds == f.lengthSeconds) f.introSeconds = 0;
  // Without a segue the next item starts two seconds before the end.
  if (f.segueSeconds == 0) {
    // The default is stored in the record as well as returned: a 180-second item gets its segue at
    // 178.
    f.segueSeconds = f.lengthSeconds - 2;
    SetTimer(record, format, "SEGs", NumberText(f.segueSeconds), false);
  }
  SetFixedTextNulPadded(record.UserDef, FormatMinSec(RoundHalfEven(f.introSeconds), true) + "/" +
                                            FormatMinSec(RoundHalfEven(f.segueSeconds), true) +
                                            (fade ? "/F" : "/C"));
  return f;
}

void ReadSourceFileName(std::string_view fileName, const NamingRules& rules, CartRecord& record,
                        const WaveFormat& format, double audioSeconds, Diagnostics* diag) {
  // Every ".wav" and ".WAV" is removed, not only a trailing one, while ".Wav" stays.
  const std::string name = ReplaceAll(ReplaceAll(std::string(fileName), ".wav", ""), ".WAV", "");
  // Every "/" becomes a space, so the stored "/-/" splits the name at " - ".
  const std::string sep = ReplaceAll(rules.Separator, "/", " ");
  std::vector<std::string> parts;
  // An empty name gives no parts, so only the audio start and the end timers below get set.
  if (!name.empty()) {
    if (sep.empty()) {
      parts.push_back(name);
    } else {
      std::size_t from = 0;
      while (true) {
        const std::size_t at = name.find(sep, from);
        parts.push_back(name.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + sep.size();
      }
    }
  }
  // Segue and length parts go through ReadNumberPrefix, so only the number at the start of a part
  // is used.
  const auto number = [](const std::string& part) { return NumberText(ReadNumberPrefix(part)); };
  // Seven positions are read even though the default source order has six. FieldAt gives 0 for a
  // missing one, which only the default case sees.
  for (std::size_t k = 1; k <= 7; ++k) {
    const int field = FieldAt(rules.FieldOrder, k);
    // The try covers one position, so a part that throws is noted and the loop goes on with the
    // next one.
    try {
      // The audio start is set for a length position even where the name has no part there.
      if (field == 5) SetTimer(record, format, "AUDs", "0", false);
      if (k > parts.size()) continue;
      const std::string& part = parts[k - 1];
      switch (field) {
        case 1:
          SetFixedTextNulPadded(record.Artist, StripText(part, rules, NamingSide::Source));
          break;
        case 2:
          SetFixedTextNulPadded(record.Title, StripText(part, rules, NamingSide::Source));
          break;
        case 3:
          SetTimer(record, format, "INT ", part, true);
          break;
        case 4:
          SetTimer(record, format, "SEGs", number(part), true);
          break;
        case 5:
          SetTimer(record, format, "AUDe", number(part), true);
          SetTimer(record, format, "SEGe", number(part), true);
          break;
        case 6:
          // Only the first character of the ending part is kept: "Fade" becomes "F".
          SetFixedTextNulPadded(record.OutCue, part.substr(0, 1));
          break;
        default:
          break;
      }
    } catch (const std::exception& e) {
      if (diag) {
        diag->push_back(
            Diagnostic{"name-part-skipped", "", 0,
                       "part " + std::to_string(k) + " of the file name could not be read: " + e.what()});
      }
    }
  }
  // The end timers hold the audio's length where the name gave none.
  for (const char* id : {"AUDe", "SEGe"}) {
    // An end timer that is still zero, because the name had no length part or its part read as 0,
    // takes the measured length of the audio.
    if (GetTimerSeconds(record, format, id) == 0)
      SetTimer(record, format, id, NumberText(audioSeconds), false);
  }
}

}  // namespace airfoldex

#include "sidecars/packed_name.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "model/ascii_text.h"
#include "model/platform.h"
#include "model/text_codec.h"

namespace airfoldex {

namespace {

std::string Without(std::string text, std::string_view characters) {
  std::erase_if(text, [characters](char c) { return characters.find(c) != std::string_view::npos; });
  return text;
}

std::string Replaced(std::string text, std::string_view characters, char by) {
  std::replace_if(
      text.begin(), text.end(), [characters](char c) { return characters.find(c) != std::string_view::npos; },
      by);
  return text;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A text of the record as a part of the name: no colon, nothing that ends a part or a name, and no
// control character, which Windows refuses in a name and no terminal shows as it is.
std::string NamePart(std::string_view text) {
  std::string visible(text);
  std::erase_if(visible, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; });
  std::string out = Replaced(Without(CleanText(visible), ":"), "/\\+", '_');
  std::replace_if(out.begin(), out.end(), ForbiddenInFileName, '_');  // Windows: ? * " < > |
  return out;
}

}  // namespace

PackedNameParts DecodePackedName(std::string_view fileName, std::string_view audioLengthText) {
  const std::size_t slash = fileName.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::vector<std::string> parts = SplitText(name, '+');
  const auto part = [&parts](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };

  PackedNameParts p;
  p.PackedCut = part(0);
  if (parts.size() == 1 && EndsWithNoCase(p.PackedCut, ".wav")) p.PackedCut.resize(p.PackedCut.size() - 4);
  p.PackedTitle = part(1);
  const std::string artist = part(2);
  const std::size_t open = artist.rfind('[');
  if (artist.ends_with(']') && open != std::string::npos) {
    p.PackedArtist = artist.substr(0, open);
    p.PackedType = artist.substr(open + 1, artist.size() - open - 2);
  } else {
    p.PackedArtist = artist;
  }
  p.PackedIntro = part(3);
  p.PackedOutro = part(4);
  p.PackedCategory = part(5);
  p.PackedStart = Replaced(part(6), "_", '/');
  p.PackedEnd = Replaced(part(7), "_", '/');
  p.PackedAudStart = part(8);
  p.PackedLength = std::string(audioLengthText);
  p.PackedTail = part(10);
  return p;
}

double PackedTimeSeconds(std::string_view text) {
  const std::string t = CleanText(text);
  if (AllDigits(t) && t.size() > 2) {
    return 60 * ReadNumberPrefix(std::string_view(t).substr(0, t.size() - 2)) +
           ReadNumberPrefix(std::string_view(t).substr(t.size() - 2));
  }
  return TimeTextSeconds(t);
}

bool ApplyPackedName(const PackedNameParts& p, CartRecord& record, const WaveFormat& format,
                     uint64_t audioBytes, Diagnostics* diag) {
  ResetCartRecord(record);
  try {
    SetFixedTextNulPadded(record.CutID, p.PackedCut);
    SetFixedTextNulPadded(record.Title, p.PackedTitle);
    SetFixedTextNulPadded(record.Artist, p.PackedArtist);
    SetFixedTextNulPadded(record.Category, Without(p.PackedCategory, "[]"));

    for (std::size_t slot = 0; slot < kStandardTimerIds.size(); ++slot) {
      SetFixedText(record.PostTimers[slot].Id, kStandardTimerIds[slot]);
    }
    const double intro = std::max(0.0, PackedTimeSeconds(p.PackedIntro));
    const double outro = std::max(0.0, PackedTimeSeconds(p.PackedOutro));
    // The length in whole seconds, as the name writes it; the end timers then stop at the audio's
    // last frame, as those of any record built from the audio do.
    const double length = TimeTextSeconds(p.PackedLength);
    SetTimer(record, format, "INT ", NumberText(intro), false);
    SetTimer(record, format, "AUDs", p.PackedAudStart, false);
    SetTimer(record, format, "AUDe", NumberText(length), false);
    // The segue starts the outro's whole seconds before the end, never before the start.
    SetTimer(record, format, "SEGs", NumberText(std::max(0.0, length - RoundUp(outro))), false);
    SetTimer(record, format, "SEGe", NumberText(length), false);
    EndTimersAtTheAudio(record, format, audioBytes);

    SetFixedTextNulPadded(record.StartDate, p.PackedStart);
    SetFixedTextNulPadded(record.StartTime, "00:00:00");
    // Music never ends, nor does an item whose end lies after 2023: the year becomes 2037.
    std::string end = p.PackedEnd;
    const std::string endYear = end.size() >= 4 ? end.substr(end.size() - 4) : end;
    if (p.PackedType == "M" || ReadNumberPrefix(endYear) > 2023) {
      end = end.size() > 4 ? end.substr(0, end.size() - 4) + "2037" : "12/31/2037";
    }
    SetFixedTextNulPadded(record.EndDate, end);
    SetFixedTextNulPadded(record.EndTime, "23:59:59");

    SetFixedTextNulPadded(record.UserDef, FormatMinSec(RoundHalfEven(intro), true) + "/" + p.PackedLength +
                                              (outro > 0 ? "/F" : "/C"));
  } catch (const std::exception& e) {
    if (diag) {
      diag->push_back(
          Diagnostic{"packed-name", "", 0, std::string("the packed name cannot be applied: ") + e.what()});
    }
    return false;
  }
  return true;
}

namespace {

// The name with the cut, title and artist as given (in the encoding of the rest).
std::string EncodeWithTexts(const CartRecord& record, const WaveFormat& format, TimerReadRules rules,
                            std::string_view audioLengthText, std::string_view type, std::string_view cut,
                            std::string_view title, std::string_view artist) {
  const auto seconds = [&](std::string_view id) { return GetTimerSeconds(record, format, id, rules); };

  // Times without their colon: the intro ":15" as "15", "1:15" as "115"; the outro "0:20" as "20".
  const std::string intro = Without(FormatMinSec(RoundHalfEven(seconds("INT ")), true), ":");
  std::string outro = FormatMinSec(std::max(0, RoundHalfEven(seconds("AUDe") - seconds("SEGs"))), false);
  if (outro.starts_with("0:")) outro.erase(0, 2);
  outro = Without(outro, ":");

  // Dates as the name's reader takes them, month, day and year ("12_31_2030"), whatever form the
  // record holds them in: a year first ("2030/12/31", "2030-12-31") moves to the end.
  const auto date = [](std::string_view d) {
    std::string text = Replaced(Replaced(NamePart(d), "-", '_'), "/", '_');
    const std::vector<std::string> parts = SplitText(text, '_');
    if (parts.size() == 3 && parts[0].size() == 4 && AllDigits(parts[0]) && AllDigits(parts[1]) &&
        AllDigits(parts[2])) {
      text = parts[1] + "_" + parts[2] + "_" + parts[0];
    }
    return text;
  };
  return NamePart(cut) + "+" + NamePart(title) + "+" + NamePart(artist) + "[" + std::string(type) + "]+" +
         intro + "+" + outro + "+" + std::string(type) + "+" + date(record.StartDate.view()) + "+" +
         date(record.EndDate.view()) + "+0+" + Replaced(std::string(audioLengthText), ":", '_') + "_0+.wav";
}

std::string TypeLetter(const CartRecord& record) {
  const std::string category = NamePart(record.Category.view());
  return category.empty() ? "M" : category.substr(0, 1);
}

}  // namespace

std::string EncodePackedName(const CartRecord& record, const WaveFormat& format, TimerReadRules rules,
                             std::string_view audioLengthText) {
  return EncodeWithTexts(record, format, rules, audioLengthText, TypeLetter(record), record.CutID.view(),
                         record.Title.view(), record.Artist.view());
}

std::string EncodePackedNameUtf8(const CartRecord& record, const WaveFormat& format, TimerReadRules rules,
                                 std::string_view audioLengthText, const RecordTexts& texts) {
  const auto text = [](const std::string& given, std::string_view cp1252) {
    return given.empty() ? Cp1252ToUtf8(cp1252) : ValidUtf8(given);
  };
  // The other parts come from 8-bit fields: their bytes beyond ASCII are Windows-1252 characters.
  return ValidUtf8(EncodeWithTexts(
      record, format, rules, audioLengthText, TypeLetter(record), text(texts.cut, record.CutID.view()),
      text(texts.title, record.Title.view()), text(texts.artist, record.Artist.view())));
}

std::string PackedNamePart(std::string_view text) { return NamePart(text); }

std::string SafeFileNamePart(std::string_view text) {
  std::string out = Replaced(std::string(text), std::string_view("/\\\0", 3), '_');
  std::replace_if(out.begin(), out.end(), ForbiddenInFileName, '_');
  if (out == "." || out == "..") out = std::string(out.size(), '_');
  return out;
}

bool FileNameFits(std::string_view cp1252Name) {
  return Cp1252ToUtf8(cp1252Name).size() <= kMaxFileNameBytes;
}

}  // namespace airfoldex

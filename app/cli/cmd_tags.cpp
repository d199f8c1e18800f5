// airfoldex-cli tags FILE [--set FIELD=VALUE ...]: what Tagwell reads from an MP3 file, and setting
// the common fields in both of its tags.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "mp3/mp3_decoder.h"
#include "riff/source_file.h"
#include "tagwell/tagwell.h"

namespace airfoldex::cli {

namespace {

constexpr const char* kFields[] = {"title", "artist", "album", "year", "comment", "genre", "track"};

constexpr OptionSpec kOptions[] = {
    {"set", 's', "FIELD=VALUE", "write a field into both tags (may be given several times)"},
    {"json", 0, "", "print the tags as one JSON document"},
};

constexpr CommandSpec kTags{
    "tags",
    "FILE [--set FIELD=VALUE ...] [--json]",
    "Prints the ID3v1 and ID3v2 tags of an MP3 file as Tagwell reads them; --set writes fields\n"
    "into both tags first.",
    kOptions,
    "FIELD is title, artist, album, year, comment, genre (a number or a name of the genre list)\n"
    "or track (\"3\" or \"3/12\"). Text is UTF-8; ID3v2 keeps every character, the ID3v1 tag\n"
    "ISO-8859-1 only (others become '?' there, with a warning).",
    "  airfoldex-cli tags song.mp3 --set 'title=Café' --set genre=rock",
};

// Tagwell's text as one line: NUL, CR and LF are shown as \0, \r and \n.
std::string Shown(const std::string& utf8) {
  std::string escaped;
  for (const char c : utf8) {
    if (c == '\0') {
      escaped += "\\0";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// Frames whose values are text; the others are shown by their length.
bool IsTextFrame(const std::string& id) {
  return id[0] == 'T' || id[0] == 'W' || id == "COMM" || id == "USLT" || id == "PCNT" || id == "IPLS";
}

// The tags as a person reads them: the fields that hold something, the genres with their names,
// every frame. A field that is empty (a track 0, genre 255: none) is left out.
void PrintTags(const tagwell::cMP3ID3v1& v1, const tagwell::cMP3ID3v2& v2) {
  auto line = [](const char* name, const std::string& value) {
    if (!value.empty()) std::printf("%s: %s\n", name, Shown(value).c_str());
  };
  const auto genre = [&v1](int n) {
    const std::string name = v1.GenreName(n);
    return n == 255 ? std::string() : std::to_string(n) + (name.empty() ? "" : " " + name);
  };
  std::printf("HasID3v1Tag: %s\n", TrueFalse(v1.HasID3v1Tag()));
  if (v1.HasID3v1Tag()) {
    line("ID3v1.Title", v1.Title());
    line("ID3v1.Artist", v1.Artist());
    line("ID3v1.Album", v1.Album());
    line("ID3v1.Year", v1.Year());
    line("ID3v1.Comment", v1.Comment());
    if (v1.Track() != 0) std::printf("ID3v1.Track: %d\n", v1.Track());
    line("ID3v1.Genre", genre(v1.Genre()));
  }
  std::printf("HasID3v2Tag: %s\n", TrueFalse(v2.HasID3v2Tag()));
  if (!v2.HasID3v2Tag()) return;
  std::printf("ID3v2.TagVersion: %d\n", v2.TagVersion());
  line("ID3v2.Title", v2.Title());
  line("ID3v2.Artist", v2.Artist());
  line("ID3v2.Album", v2.Album());
  line("ID3v2.Year", v2.Year());
  line("ID3v2.Track", v2.Track());
  line("ID3v2.Comment", v2.Comment());
  line("ID3v2.Genre", genre(v2.Genre()));
  line("ID3v2.OtherGenreName", v2.OtherGenreName());
  line("ID3v2.EncodedBy", v2.EncodedBy());
  line("ID3v2.Composer", v2.Composer());
  line("ID3v2.OriginalArtist", v2.OriginalArtist());
  line("ID3v2.Copyright", v2.Copyright());
  line("ID3v2.PlayCounter", v2.PlayCounter());
  line("ID3v2.LinkTo", v2.LinkTo());
  line("ID3v2.AudioURL", v2.AudioURL());
  line("ID3v2.ArtistURL", v2.ArtistURL());
  line("ID3v2.BuyURL", v2.BuyURL());
  line("ID3v2.Lyrics", v2.Lyrics());
  std::printf("ID3v2.FrameCount: %d\n", v2.FrameCount());
  for (int i = 1; i <= v2.FrameCount(); ++i) {
    const std::string id = v2.Frame(i);
    for (int n = 1; n <= v2.TagsInFrame(id); ++n) {
      const std::string value = v2.FrameValue(id, n);
      if (IsTextFrame(id)) {
        std::printf("Frame %s %d: %s\n", id.c_str(), n, Shown(value).c_str());
      } else {
        std::printf("Frame %s %d: (%zu bytes)\n", id.c_str(), n, value.size());
      }
    }
  }
}

void PrintTagsJson(const std::string& file, const tagwell::cMP3ID3v1& v1, const tagwell::cMP3ID3v2& v2) {
  const auto field = [](const char* name, const std::string& value) {
    return "," + JsonString(name) + ":" + JsonString(value);
  };
  std::string j = "{\"file\":" + JsonString(file) + ",\"id3v1\":{\"present\":" + JsonBool(v1.HasID3v1Tag());
  j += field("title", v1.Title()) + field("artist", v1.Artist()) + field("album", v1.Album()) +
       field("year", v1.Year()) + field("comment", v1.Comment()) +
       ",\"track\":" + std::to_string(v1.Track()) + ",\"genre\":" + std::to_string(v1.Genre()) + "}";
  j += ",\"id3v2\":{\"present\":" + JsonBool(v2.HasID3v2Tag()) +
       ",\"version\":" + std::to_string(v2.TagVersion());
  j += field("title", v2.Title()) + field("artist", v2.Artist()) + field("album", v2.Album()) +
       field("year", v2.Year()) + field("track", v2.Track()) + field("comment", v2.Comment()) +
       ",\"genre\":" + std::to_string(v2.Genre()) + field("otherGenreName", v2.OtherGenreName()) +
       ",\"frames\":[";
  bool first = true;
  for (int i = 1; i <= v2.FrameCount(); ++i) {
    const std::string id = v2.Frame(i);
    for (int n = 1; n <= v2.TagsInFrame(id); ++n) {
      const std::string value = v2.FrameValue(id, n);
      j += std::string(first ? "" : ",") + "{\"id\":" + JsonString(id) + ",\"index\":" + std::to_string(n) +
           (IsTextFrame(id) ? ",\"value\":" + JsonString(value)
                            : ",\"bytes\":" + std::to_string(value.size())) +
           "}";
      first = false;
    }
  }
  std::printf("%s]}}\n", j.c_str());
}

// A genre given as a number (0-255) or as a name of the genre list, in any letter case.
std::optional<int> GenreNumber(const std::string& value) {
  if (!value.empty() && value.size() <= 3 && value.find_first_not_of("0123456789") == std::string::npos) {
    const int n = std::stoi(value);
    if (n <= 255) return n;
  }
  for (int n = 0; n < 256; ++n) {
    const std::string name = tagwell::GenreName(n);
    if (!name.empty() && EqualsNoCase(name, value)) return n;
  }
  return std::nullopt;
}

// The leading number of a track text such as "3" or "3/12", when it fits the ID3v1 byte.
std::optional<int> TrackNumber(const std::string& value) {
  const auto digits = value.find_first_not_of("0123456789");
  const std::string lead = value.substr(0, digits);
  if (lead.empty() || lead.size() > 3 || (digits != std::string::npos && value[digits] != '/')) {
    return value.empty() ? std::optional<int>(0) : std::nullopt;
  }
  const int n = std::stoi(lead);
  return n <= 255 ? std::optional<int>(n) : std::nullopt;
}

bool ApplySet(const std::string& field, const std::string& value, tagwell::cMP3ID3v1& v1,
              tagwell::cMP3ID3v2& v2) {
  const std::string& utf8 = value;
  if (field != "genre" && !tagwell::FitsID3v1(value)) {
    std::fprintf(stderr,
                 "warning: the ID3v1 tag holds ISO-8859-1 only; the %s keeps every character in ID3v2, "
                 "and those ID3v1 cannot hold become '?' there.\n",
                 field.c_str());
  }
  if (field == "title") {
    v1.setTitle(value);
    v2.setTitle(value);
  } else if (field == "artist") {
    v1.setArtist(value);
    v2.setArtist(value);
  } else if (field == "album") {
    v1.setAlbum(value);
    v2.setAlbum(value);
  } else if (field == "year") {
    v1.setYear(value);
    v2.setYear(value);
  } else if (field == "comment") {
    v1.setComment(value);
    v2.setComment(value);
  } else if (field == "track") {
    const auto n = TrackNumber(value);
    if (!n) {
      std::fprintf(stderr, "A track is a number from 0 to 255, optionally followed by /total: \"%s\".\n",
                   utf8.c_str());
      return false;
    }
    v1.setTrack(static_cast<uint8_t>(*n));
    v2.setTrack(value);
  } else if (field == "genre") {
    // A genre of the list is stored by its number; any other text only in ID3v2, which can hold it.
    const auto n = GenreNumber(value);
    v1.setGenre(static_cast<uint8_t>(n.value_or(255)));
    v2.setOtherGenreName("");
    v2.setGenre(static_cast<uint8_t>(n.value_or(255)));
    if (!n) v2.setOtherGenreName(value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int RunTags(const std::vector<std::string>& args) {
  Args parsed;
  switch (ParseArgs(kTags, args, parsed)) {
    case ParseResult::kHelp:
      return kExitOk;
    case ParseResult::kError:
      return kExitRefused;
    case ParseResult::kOk:
      break;
  }
  if (parsed.Positional().size() != 1) return UsageError(kTags, "tags takes one MP3 file.");
  const std::string file = parsed.Positional().front();
  std::vector<std::pair<std::string, std::string>> sets;
  for (const auto& assignment : parsed.Values("set")) {
    const auto eq = assignment.find('=');
    const std::string field = ToLowerAscii(assignment.substr(0, eq));
    bool known = false;
    for (const char* f : kFields) known = known || field == f;
    if (eq == std::string::npos || !known) {
      return UsageError(
          kTags, "--set takes FIELD=VALUE; FIELD is title, artist, album, year, comment, genre or track.");
    }
    sets.emplace_back(field, assignment.substr(eq + 1));
  }

  // Reading shows the tags of MP3 files only (Tagwell refuses to write into anything else): a WAV
  // is an error, not a file without tags.
  if (sets.empty()) {
    const SourceFile source(UserPath(file));
    if (source.open() && source.Read(0, 3) != "ID3") {
      const std::string head = source.Read(0, 4);
      const Mp3Stream stream = DescribeMp3(source);
      const std::string why = head == "RIFF" || head == "RIFX" ? "it is a RIFF (WAV) file"
                              : !stream.ok                     ? stream.problem
                                                               : "";
      if (!why.empty()) {
        std::fprintf(stderr, "%s is not a valid MP3 file: %s.\n", file.c_str(), why.c_str());
        return kExitFailures;
      }
    }
  }

  tagwell::cMP3Tags tags;
  tags.Init();
  tagwell::cMP3ID3v1& v1 = *tags.cID3v1();
  tagwell::cMP3ID3v2& v2 = *tags.cID3v2();
  try {
    v1.setMP3File(file);
    v2.setMP3File(file);
    if (!sets.empty()) {
      for (const auto& [field, value] : sets) {
        if (!ApplySet(field, value, v1, v2)) return kExitRefused;
      }
      tags.Update();        // both tags, or neither
      v1.setMP3File(file);  // show what the file now holds
      v2.setMP3File(file);
    }
    if (parsed.Has("json")) {
      PrintTagsJson(file, v1, v2);
    } else {
      PrintTags(v1, v2);
    }
  } catch (const tagwell::Error& e) {
    std::fprintf(stderr, "[%s] Error %ld: %s\n", e.Source().c_str(), e.Number(), e.Description().c_str());
    tags.DeInit();
    return kExitFailures;
  }
  tags.DeInit();
  return kExitOk;
}

}  // namespace airfoldex::cli

#pragma once

// The ID3 values of an MP3 source: title, artist, genre and year from its ID3 tag (read through
// Tagwell; version 2 when the file has one, else version 1), and the intro, secondary tone,
// category and fade that some automation systems keep in TXXX frames near the start of the file.

#include <filesystem>
#include <string>
#include <string_view>

#include "riff/source_file.h"

namespace airfoldex {

// Texts in UTF-8, as the tag holds them; all empty for a file without tags.
struct Id3SourceValues {
  std::string Title;
  std::string Artist;
  std::string GenreText;  // "[none]", a genre name, a genre number in decimal, or the tag's own text
  std::string Year;
  std::string Intro;     // milliseconds (the last five characters of the "Intro" TXXX frame)
  std::string SecTone;   // milliseconds ("Sec Tone")
  std::string Category;  // the last six characters of the "Category" frame
  std::string Fade;      // "F", "C", or empty without a "No fade" frame

  bool operator==(const Id3SourceValues&) const = default;
};

// Reads the values of an MP3 file: the tags through Tagwell (which opens the file it is named),
// the TXXX frames from the start of the file already open. A file Tagwell cannot read raises its
// error (tagwell::Error).
Id3SourceValues ReadMp3Id3Values(const SourceFile& mp3);

// The TXXX frames found in the first 1,024 bytes of a file (read as 8-bit text).
void ScanTxxxFrames(std::string_view head, Id3SourceValues& values);

// The year of a tag's year or recording-time text: the text when it is all digits ("2004"), the
// leading year of a date ("2005-03-01" gives "2005"); nothing for other texts (a damaged frame).
std::string YearOf(std::string_view text);

// A text that still starts with the bytes 1, 255, 254 (a UTF-16 byte-order mark behind an encoding
// byte) loses them; the result is cleaned.
std::string StripUtf16Marker(std::string_view text);

}  // namespace airfoldex

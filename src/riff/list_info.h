#pragma once

// The RIFF LIST chunk of list type INFO as PlayItLive, PlayoutONE, AudioVault and BSI/Simian files
// carry it: the values of one file, the two readers (near the start and near the end of the
// file), the rules that turn the values into a CartRecord and the two builders of the chunk for a
// destination.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "model/log_values.h"
#include "model/time_text.h"
#include "model/wave_format.h"
#include "riff/disp.h"
#include "riff/source_file.h"

namespace airfoldex {

// One INFO tag and which of the two readers keeps its value.
struct ListInfoTag {
  std::string_view tag;
  bool readAtStart;  // kept by ReadListInfoAtStart
  bool readAtEnd;    // kept by ReadListInfoAtEnd
};

// Every tag the system knows, in the order the values are held.
inline constexpr std::array<ListInfoTag, 24> kListInfoTags{{
    {"IART", true, true},    // artist
    {"INAM", true, true},    // title
    {"ICOM", true, true},    // kept; the builders write the title into it
    {"ICMT", true, true},    // comment (PlayoutONE keeps its timings here)
    {"IGNR", true, false},   // genre
    {"IMED", true, true},    // segue length, milliseconds
    {"IPUB", true, true},    // publisher
    {"ISBJ", true, true},    // subject; artist fall-back for BSI/Simian
    {"ISFT", false, false},  // producing software
    {"ISRC", false, false},  // source
    {"ISRF", true, true},    // intro length, milliseconds
    {"ITRK", false, false},  // cut number
    {"IKEY", false, false},  // end date
    {"IYER", true, true},    // year
    {"BEND", true, true},    // ending: Fade, Cold or Natural
    {"BFAD", false, false},  // fade flag
    {"BFMT", false, false},  // source format
    {"BSTM", false, false},  // start time
    {"BETM", false, false},  // end time
    {"TEND", true, true},    // ending character
    {"TINT", true, true},    // start offset, milliseconds
    {"TREF", true, true},    // reference (cut number)
    {"TTIM", true, true},    // total time, milliseconds
    {"TTTL", true, true},    // title
}};

// The position of a tag in kListInfoTags (exact, upper-case tag), or nothing.
std::optional<std::size_t> ListInfoTagIndex(std::string_view tag);

// The LIST/INFO values of the current file: one text per tag of kListInfoTags. Readers store
// cleaned text; the builders leave the padded values they wrote (text, NUL, pad NUL).
class ListInfoValues {
 public:
  void Clear();
  // The value of a tag; empty for a tag outside the table.
  const std::string& Get(std::string_view tag) const;
  // Stores a value; a tag outside the table is ignored.
  void Set(std::string_view tag, std::string value);

  bool operator==(const ListInfoValues&) const = default;

 private:
  std::array<std::string, kListInfoTags.size()> values_{};
};

// Which of the two readers walks a list: each keeps the values of its own tags.
enum class ListInfoForm { kAtStart, kAtEnd };

// The values of the subchunks after "INFO" in the body of a LIST chunk (from its list type on).
// `listAt` is the chunk's place in its file, for the diagnostics; `yield` runs after each subchunk.
ListInfoValues ParseListInfo(std::string_view body, uint64_t listAt, ListInfoForm form,
                             const std::function<void()>& yield = {}, Diagnostics* diag = nullptr);

// The intro, segue and length of a PlayoutONE comment, whole seconds as text, for the log.
struct PlayoutOneTimes {
  std::string intro, segue, length;
};

struct ListInfoRead {
  bool found = false;
  ListInfoValues values;  // blank when nothing was found
  std::optional<PlayoutOneTimes> playoutOne;
};

// Form A: the first LIST/INFO chunk within the first 8192 bytes of the file. A PlayoutONE comment
// in ICMT also fills the timings it holds. `yield` runs after each subchunk.
ListInfoRead ReadListInfoAtStart(const SourceFile& file, const std::function<void()>& yield = {},
                                 Diagnostics* diag = nullptr);

// Form B: a LIST/INFO chunk within the last 16 KiB of the file (files of more than 8192 bytes).
ListInfoRead ReadListInfoAtEnd(const SourceFile& file, Diagnostics* diag = nullptr);

// What the record rules and the builders need to know about the current file.
struct ListInfoRecordInputs {
  WaveFormat format;
  uint32_t dataSize = 0;
  std::string fileName;  // current file name as shown in the status box (UTF-8)
  TimerReadRules timerRules;
  bool fromMp3 = false;  // the audio was decoded from an MP3 source
};

// A record made from LIST/INFO values, with the log values it implies.
struct ListInfoRecord {
  CartRecord record;
  LogValues log;
};

// A fresh record from the LIST/INFO values, with the DISP text as title fall-back. Never fails:
// a step that cannot be done is left out and noted.
ListInfoRecord BuildCartFromListInfo(const ListInfoValues& values, const DispRecord& disp,
                                     const ListInfoRecordInputs& inputs, Diagnostics* diag = nullptr);

struct SimianListRecord {
  ListInfoValues values;  // the values with the fall-backs filled in
  CartRecord record;
  LogValues log;
};

// The BSI/Simian artist and title fall-backs (from `record`, the cart chunk read before, ISBJ,
// ICMT and the DISP text), then BuildCartFromListInfo.
SimianListRecord ApplySimianListRules(const CartRecord& record, const ListInfoValues& values,
                                      const DispRecord& disp, bool cartFound, bool dispFound,
                                      const ListInfoRecordInputs& inputs, Diagnostics* diag = nullptr);

// The parts of the UserDef timing notation "intro/segue/ending/year"; missing parts stay empty,
// the ending is cleaned.
struct UserDefParts {
  std::string intro, segue, ending, year;
};
UserDefParts SplitUserDef(std::string_view text);

// The LIST/INFO chunk for PlayItLive followed by the DISP chunk of the title.
std::string BuildListInfoPlayItLive(const CartRecord& record, const ListInfoRecordInputs& inputs);

// The LIST/INFO chunk for AudioVault and BSI/Simian followed by the DISP chunk of the title. The
// source's genre (`values`) is kept unless it looks like a date.
std::string BuildListInfoGeneral(const CartRecord& record, const ListInfoValues& values,
                                 const ListInfoRecordInputs& inputs);

// ---- helpers shared with the tests and other writers ----------------------------------------

// Text followed by one NUL, and a second when text plus NUL is odd: the even-sized value the
// builders write.
std::string PaddedValue(std::string_view text);

// A date given as mm/dd/yyyy, yyyy-mm-dd or yyyy/mm/dd written as yyyy/mm/dd; any other text
// is returned as it stands.
std::string DateAsYmdSlashes(std::string_view text);

// A clock time "h:mm" or "hh:mm" (seconds may follow) written as "hh:mm"; any other text is
// returned as it stands.
std::string TimeAsHoursMinutes(std::string_view text);

}  // namespace airfoldex

#pragma once

// The broadcast-WAV cart chunk: its bytes (parse and render side by side, one field order), the
// searches that find it near the start or the end of a source file together with the repairs of
// timer ids that some automation systems need, and the normalisation before any cart is written.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "riff/source_file.h"

namespace airfoldex {

// Size of the fixed part of the chunk body (version to URL) and of a written chunk: the 8-byte
// header, the fixed part and two zero bytes of empty tag text.
inline constexpr std::size_t kCartFixedBodySize = 2048;
inline constexpr std::size_t kCartWrittenSize = 2058;
inline constexpr int32_t kCartWrittenBodySize = 2050;

// What a field of the record holds. Steps that treat groups of fields alike go by it: the texts
// that describe the item survive a record rebuilt from other values; `inspect` names every text.
enum class CartFieldRole {
  Header,      // chunk id, size, version
  ItemText,    // title, artist, cut, client, category, classification, out cue, dates, times, URL
  Producer,    // producing application and its version
  UserDef,     // the timing notation
  Level,       // level reference
  TimerId,     // a post timer's usage id
  TimerValue,  // a post timer's position in sample frames
  Reserved,
};

struct CartField {
  std::string_view name;
  CartFieldRole role;
};

// Every field after the chunk header in chunk order, for parse and render alike:
// visit(CartField, field) with field a FixedText<N> or an int32_t.
template <typename Record, typename Visit>
void VisitCartFields(Record& r, Visit&& visit) {
  using R = CartFieldRole;
  visit(CartField{"Version", R::Header}, r.Version);
  visit(CartField{"Title", R::ItemText}, r.Title);
  visit(CartField{"Artist", R::ItemText}, r.Artist);
  visit(CartField{"CutID", R::ItemText}, r.CutID);
  visit(CartField{"ClientID", R::ItemText}, r.ClientID);
  visit(CartField{"Category", R::ItemText}, r.Category);
  visit(CartField{"Classification", R::ItemText}, r.Classification);
  visit(CartField{"OutCue", R::ItemText}, r.OutCue);
  visit(CartField{"StartDate", R::ItemText}, r.StartDate);
  visit(CartField{"StartTime", R::ItemText}, r.StartTime);
  visit(CartField{"EndDate", R::ItemText}, r.EndDate);
  visit(CartField{"EndTime", R::ItemText}, r.EndTime);
  visit(CartField{"ProducerAppID", R::Producer}, r.ProducerAppID);
  visit(CartField{"ProducerAppVersion", R::Producer}, r.ProducerAppVersion);
  visit(CartField{"UserDef", R::UserDef}, r.UserDef);
  visit(CartField{"LevelReference", R::Level}, r.LevelReference);
  for (auto& timer : r.PostTimers) {
    visit(CartField{"PostTimerId", R::TimerId}, timer.Id);
    visit(CartField{"PostTimerValue", R::TimerValue}, timer.Value);
  }
  visit(CartField{"Reserved", R::Reserved}, r.Reserved);
  visit(CartField{"URL", R::ItemText}, r.URL);
}

// The 2058 bytes of the chunk as written: "cart", size 2050, the record's fields in chunk order,
// two zero bytes of empty tag text. The record's ChunkId, ChunkSize and TagText are not used.
std::string RenderCartChunk(const CartRecord& record);

// Reads a chunk from bytes that start at its id, no further than its size declares: bytes after
// the chunk are not part of it. Missing bytes read as zero. The tag text is the
// rest of the body after the fixed fields as far as the size field says and the bytes reach,
// without its trailing NULs.
CartRecord ParseCartChunk(std::string_view bytes);

// Searches the first 8192 bytes of the file for a cart chunk and reads it into record, then
// repairs the timer ids that some producers write (and the Rivendell fields). True only when
// timer 0 or timer 2 has an id; a chunk read without one stays in the record. Without a chunk
// the record is untouched.
bool FindCartAtStart(const SourceFile& file, CartRecord& record, Diagnostics* diag = nullptr);

// How the search near the end treats what it finds.
struct CartEndRules {
  // Myriad writes its intro and segue timer ids in several spellings among the first five timers.
  bool myriadTimerIds = false;
};

// Searches the last 8 KiB before the final byte of the file, then the 8 KiB from the first "cart"
// in the 8 KiB that start 40961 bytes before the end. Reads a chunk found there into record and
// repairs its timer ids as the rules say. The result follows the same timer rule as
// FindCartAtStart. yield runs between candidates.
bool FindCartAtEnd(const SourceFile& file, CartRecord& record, CartEndRules rules = {},
                   const std::function<void()>& yield = {}, Diagnostics* diag = nullptr);

// The common normalisation before a cart is written: URL cleaned (cleared when it mentions
// junk), tag text and producer cleared, version "0101" and size 2050, ids for a record that was
// never a chunk, and a year at the start of the URL carried into OutCue and UserDef.
void PrepareCartForWrite(CartRecord& record);

// Marks a record decoded from an MP3 source: ProducerAppID "AX-MP3".
void MarkMp3Producer(CartRecord& record);

// True when the chunk was produced by Rivendell: ProducerAppID is exactly "rivendell" once
// cleaned (letter case counts).
bool IsRivendellProducer(const CartRecord& record);

}  // namespace airfoldex

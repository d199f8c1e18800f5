#pragma once

// MPEG audio Layer III files decoded into 16-bit PCM WAV files with libmpg123. The stream is
// described from its first frame header (after the ID3 tags at either end); only Layer III is
// decoded. The decoded audio goes to the file in steps: memory stays bounded whatever the length.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "model/wave_format.h"
#include "riff/source_file.h"

namespace airfoldex {

// Where the MPEG frames of a file lie and what its first frame says.
struct Mp3Stream {
  bool ok = false;
  std::string problem;      // why the file cannot be decoded, when not ok
  uint64_t audioStart = 0;  // the first frame header
  uint64_t audioEnd = 0;    // the end of the frames: before an ID3v1 tag or an appended ID3v2 tag
  int version = 0;          // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
  uint16_t channels = 0;    // 1 when the first frame is single channel, else 2
  uint32_t sampleRate = 0;
  int bitrateKbps = 0;            // 0 for free format
  uint32_t firstFrameLength = 0;  // 0 for free format
};

// Finds the first frame of a file: skips the ID3v2 tags at its start (their footers included) and
// leaves out an ID3v1 tag or an appended ID3v2 tag at its end; a frame header is 0xFF followed by a
// byte of 0xE0 or more that describes a Layer III frame and, where the stream holds one, is followed
// by the next frame of the same stream. Junk and false sync patterns before it are passed over; a
// reserved version or a layer other than III is refused when no real frame follows.
Mp3Stream DescribeMp3(const SourceFile& file);
// The same for frames that lie between two offsets of a file (audio inside another container).
Mp3Stream DescribeMp3Range(const SourceFile& file, uint64_t start, uint64_t end);

// MP3 files of 2 GiB and more are not decoded.
inline constexpr uint64_t kMp3SizeLimit = uint64_t{1} << 31;

struct Mp3Decoding {
  bool ok = false;
  std::string problem;  // what went wrong, for the person, when not ok
  // The WAV could not be created or written (a full or read-only folder): the source is not at fault.
  bool destinationFault = false;
  WaveFormat format;  // 16-bit PCM at the stream's rate and channel count
  uint64_t dataBytes = 0;
};

// Decodes the frames into a new WAV file at `wavPath` (created exclusively: an existing file is
// an error) with an 18-byte fmt chunk and a data chunk. `progress` gets the source bytes consumed
// and the total after every step. On failure the file is removed. Gapless decoding (libmpg123's
// default) drops the encoder's delay and padding, as mpg123 -w does.
// `stop`, when given and set, ends the decoding early (a failure; the file is removed).
Mp3Decoding DecodeMp3ToWav(const SourceFile& file, const Mp3Stream& stream,
                           const std::filesystem::path& wavPath,
                           const std::function<void(uint64_t, uint64_t)>& progress = {},
                           const std::atomic<bool>* stop = nullptr);

// The MP3 decoder this program was built with, for the About box: "libmpg123 API 47".
std::string Mp3DecoderName();

// How long the decoded audio of a stream is, found from its frame headers without decoding it.
struct Mp3Measure {
  bool ok = false;
  std::string problem;
  WaveFormat format;    // as the decoding would write it
  uint64_t frames = 0;  // sample frames the decoding would write
};
Mp3Measure MeasureMp3(const SourceFile& file, const Mp3Stream& stream);

}  // namespace airfoldex

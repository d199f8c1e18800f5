#include "mp3/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "model/platform.h"
#include "riff/bytes.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The bitrates (kbit/s) by the header's 4-bit index: MPEG-1, then MPEG-2 and 2.5. Index 0 is free
// format, 15 is not allowed.
constexpr std::array<int, 16> kBitratesMpeg1{0,   32,  40,  48,  56,  64,  80,  96,
                                             112, 128, 160, 192, 224, 256, 320, -1};
constexpr std::array<int, 16> kBitratesMpeg2{0,  8,  16, 24,  32,  40,  48,  56,
                                             64, 80, 96, 112, 128, 144, 160, -1};
// The sampling rates by the 2-bit index, for MPEG-1, MPEG-2 and MPEG-2.5.
constexpr std::array<uint32_t, 3> kRatesMpeg1{44100, 48000, 32000};
constexpr std::array<uint32_t, 3> kRatesMpeg2{22050, 24000, 16000};
constexpr std::array<uint32_t, 3> kRatesMpeg25{11025, 12000, 8000};

constexpr uint64_t kId3HeaderSize = 10;

uint32_t SyncSafe(const char* p) {
  const auto b = [p](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(p[i]) & 0x7F); };
  return (b(0) << 21) | (b(1) << 14) | (b(2) << 7) | b(3);
}

// The size of an ID3v2 tag from its 10-byte header (or footer), footer included.
uint64_t Id3v2TagSize(const std::string& header) {
  const bool footer = (static_cast<unsigned char>(header[5]) & 0x10) != 0;
  return kId3HeaderSize + SyncSafe(header.data() + 6) + (footer ? kId3HeaderSize : 0);
}

// The decoded audio goes into the WAV file through a buffer of this size.
constexpr std::size_t kOutputBlock = 256 * 1024;

// libmpg123 reads the stream through these, limited to the frames of the file.
struct StreamReader {
  const SourceFile* file;
  uint64_t start, end, pos;
};

ssize_t ReadStream(void* handle, void* buffer, size_t count) {
  auto* r = static_cast<StreamReader*>(handle);
  if (r->pos >= r->end) return 0;
  const auto n = static_cast<std::size_t>(std::min<uint64_t>(count, r->end - r->pos));
  const std::size_t got = r->file->ReadInto(r->pos, static_cast<char*>(buffer), n);
  if (got == 0 && n > 0) return -1;  // the file ended early or could not be read
  r->pos += got;
  return static_cast<ssize_t>(got);
}

off_t SeekStream(void* handle, off_t offset, int whence) {
  auto* r = static_cast<StreamReader*>(handle);
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = static_cast<int64_t>(r->start);
      break;
    case SEEK_CUR:
      base = static_cast<int64_t>(r->pos);
      break;
    case SEEK_END:
      base = static_cast<int64_t>(r->end);
      break;
    default:
      return -1;
  }
  const int64_t target = base + static_cast<int64_t>(offset);
  // Past the end is allowed, as for a file: reads there give nothing. Before the start is the start:
  // the decoder looks for a tag in the last 128 bytes even of a shorter stream.
  const int64_t first = static_cast<int64_t>(r->start);
  r->pos = static_cast<uint64_t>(std::max(target, first));
  return static_cast<off_t>(r->pos - r->start);
}

struct HandleCloser {
  void operator()(mpg123_handle* mh) const {
    mpg123_close(mh);
    mpg123_delete(mh);
  }
};

// A decoder reading the frames through `reader`, set to 16-bit samples at the stream's own rate and
// channel count.
struct OpenedStream {
  std::unique_ptr<mpg123_handle, HandleCloser> handle;  // empty when the stream cannot be opened
  std::string problem;
  long rate = 0;
  int channels = 0;
};

OpenedStream OpenStream(StreamReader& reader) {
  OpenedStream out;
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> mh(mpg123_new(nullptr, &error));
  if (!mh) {
    out.problem = std::string("the MP3 decoder cannot start: ") + mpg123_plain_strerror(error);
    return out;
  }
  mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(mh.get());
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  if (mpg123_replace_reader_handle(mh.get(), ReadStream, SeekStream, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh.get(), &reader) != MPG123_OK) {
    out.problem = std::string("the MP3 decoder cannot read the stream: ") + mpg123_strerror(mh.get());
    return out;
  }
  int encoding = 0;
  if (mpg123_getformat(mh.get(), &out.rate, &out.channels, &encoding) != MPG123_OK || out.rate <= 0 ||
      encoding != MPG123_ENC_SIGNED_16) {
    out.problem = std::string("the MP3 decoder finds no audio it can decode: ") + mpg123_strerror(mh.get());
    return out;
  }
  // The format is fixed from here on: a stream that changes it part way is no single WAV.
  mpg123_format_none(mh.get());
  mpg123_format(mh.get(), out.rate, out.channels, MPG123_ENC_SIGNED_16);
  out.handle = std::move(mh);
  return out;
}

WaveFormat Pcm16Format(long rate, int channels) {
  WaveFormat f;
  f.FormatTag = 1;
  f.Channels = static_cast<uint16_t>(channels);
  f.SamplesPerSec = static_cast<uint32_t>(rate);
  f.BitsPerSample = 16;
  f.BlockAlign = static_cast<uint16_t>(channels * 2);
  f.AvgBytesPerSec = f.SamplesPerSec * f.BlockAlign;
  return f;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string WavHeader(const WaveFormat& f, uint64_t dataBytes) {
  bytes::Writer w;
  w.raw("RIFF");
  w.le32(static_cast<uint32_t>(4 + 8 + 18 + 8 + dataBytes + (dataBytes & 1)));
  w.raw("WAVE");
  w.raw("fmt ");
  w.le32(18);
  w.le16(f.FormatTag);
  w.le16(f.Channels);
  w.le32(f.SamplesPerSec);
  w.le32(f.AvgBytesPerSec);
  w.le16(f.BlockAlign);
  w.le16(f.BitsPerSample);
  w.le16(0);  // no extra format bytes
  w.raw("data");
  w.le32(static_cast<uint32_t>(dataBytes));
  return w.data();
}

}  // namespace

Mp3Stream DescribeMp3(const SourceFile& file) {
  Mp3Stream s;
  if (!file.open()) {
    s.problem = "the file cannot be read";
    return s;
  }
  uint64_t start = 0;
  uint64_t end = file.size();
  // An ID3v1 tag ("TAG", the last 128 bytes), and an ID3v2 tag appended with its footer ("3DI").
  if (end >= 128 && file.Read(end - 128, 3) == "TAG") end -= 128;
  if (end >= kId3HeaderSize) {
    const std::string footer = file.Read(end - kId3HeaderSize, kId3HeaderSize);
    if (footer.compare(0, 3, "3DI") == 0) {
      const uint64_t tag = kId3HeaderSize + SyncSafe(footer.data() + 6) + kId3HeaderSize;
      end = tag <= end ? end - tag : 0;
    }
  }
  // The ID3v2 tags at the start, one after the other; a tag's footer belongs to it.
  for (int tags = 0; tags < 16 && end > start + kId3HeaderSize; ++tags) {
    const std::string header = file.Read(start, kId3HeaderSize);
    if (header.compare(0, 3, "ID3") != 0) break;
    start = std::min(end, start + Id3v2TagSize(header));
  }
  return DescribeMp3Range(file, start, end);
}

Mp3Stream DescribeMp3Range(const SourceFile& file, uint64_t start, uint64_t end) {
  Mp3Stream s;
  if (!file.open()) {
    s.problem = "the file cannot be read";
    return s;
  }
  end = std::min(end, file.size());
  // The first frame header: 0xFF followed by a byte of 0xE0 or more, that is a Layer III header
  // and, where the stream holds one, is followed by another header of the same stream at the
  // frame's length. Junk or a false sync pattern before the first real frame is passed over, as
  // mpg123 resyncs; what does not describe a Layer III frame is refused only when no real frame
  // follows it.
  std::string firstProblem;
  const auto problemOf = [](unsigned char b1, unsigned char b2) -> std::string {
    const int layerBits = (b1 >> 1) & 3;
    if (((b1 >> 3) & 3) == 1) return "the first frame header has a reserved MPEG version";
    if (layerBits != 1) {
      return std::string("the stream is MPEG audio Layer ") +
             (layerBits == 2   ? "II"
              : layerBits == 3 ? "I"
                               : "?") +
             ", not Layer III";
    }
    if (((b2 >> 2) & 3) == 3) return "the first frame header has a reserved sampling rate";
    if ((b2 >> 4) == 15) return "the first frame header has a reserved bitrate";
    return {};
  };
  constexpr std::size_t kBlock = 64 * 1024;
  for (uint64_t at = start; at + 4 <= end;) {
    const std::string block = file.Read(at, std::min<uint64_t>(kBlock + 3, end - at));
    if (block.size() < 4) break;
    for (std::size_t i = 0; i + 4 <= block.size(); ++i) {
      if (static_cast<unsigned char>(block[i]) != 0xFF || static_cast<unsigned char>(block[i + 1]) < 0xE0)
        continue;
      const auto b1 = static_cast<unsigned char>(block[i + 1]);
      const auto b2 = static_cast<unsigned char>(block[i + 2]);
      const auto b3 = static_cast<unsigned char>(block[i + 3]);
      if (const std::string problem = problemOf(b1, b2); !problem.empty()) {
        if (firstProblem.empty()) firstProblem = problem;
        continue;
      }
      Mp3Stream f;
      f.version = ((b1 >> 3) & 3) == 3 ? 1 : ((b1 >> 3) & 3) == 2 ? 2 : 25;
      const int rateIndex = (b2 >> 2) & 3;
      f.sampleRate = (f.version == 1 ? kRatesMpeg1 : f.version == 2 ? kRatesMpeg2 : kRatesMpeg25)[rateIndex];
      f.bitrateKbps = (f.version == 1 ? kBitratesMpeg1 : kBitratesMpeg2)[b2 >> 4];
      f.channels = b3 >= 192 ? 1 : 2;
      if (f.bitrateKbps > 0) {
        f.firstFrameLength =
            (f.version == 1 ? 144000u : 72000u) * static_cast<uint32_t>(f.bitrateKbps) / f.sampleRate +
            ((b2 >> 1) & 1);
      }
      const uint64_t here = at + i;
      // The next frame, where the stream holds one, must be of the same stream: a false sync is not.
      if (f.firstFrameLength > 0 && here + f.firstFrameLength + 4 <= end) {
        const std::string next = file.Read(here + f.firstFrameLength, 4);
        const bool same = next.size() == 4 && static_cast<unsigned char>(next[0]) == 0xFF &&
                          (static_cast<unsigned char>(next[1]) & 0xFE) == (b1 & 0xFE) &&
                          ((static_cast<unsigned char>(next[2]) >> 2) & 3) == rateIndex;
        if (!same) continue;
      }
      f.audioStart = here;
      f.audioEnd = end;
      f.ok = true;
      return f;
    }
    at += block.size() - 3;
  }
  if (!firstProblem.empty()) {
    s.problem = firstProblem;
    return s;
  }
  s.problem = "no MPEG audio frame was found";
  return s;
}

Mp3Decoding DecodeMp3ToWav(const SourceFile& file, const Mp3Stream& stream, const fs::path& wavPath,
                           const std::function<void(uint64_t, uint64_t)>& progress,
                           const std::atomic<bool>* stop) {
  Mp3Decoding out;
  const auto fail = [&](std::string why) {
    out.ok = false;
    out.problem = std::move(why);
    return out;
  };
  const auto writeFailed = [&](const char* what) {
    out.destinationFault = true;
    return fail(std::string(what) + " " + PathUtf8(wavPath) + ": " +
                (errno ? std::strerror(errno) : "unknown error"));
  };
  if (!stream.ok) return fail(stream.problem.empty() ? "no MPEG audio frame was found" : stream.problem);

  StreamReader reader{&file, stream.audioStart, stream.audioEnd, stream.audioStart};
  OpenedStream opened = OpenStream(reader);
  if (!opened.handle) return fail(opened.problem);
  mpg123_handle* const mh = opened.handle.get();
  const long rate = opened.rate;
  const int channels = opened.channels;

  out.format = Pcm16Format(rate, channels);
  const WaveFormat& f = out.format;

  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> wav(CreateNewFile(wavPath));
  if (!wav) return writeFailed("cannot create");
  bool keep = false;
  struct Remover {
    const fs::path& path;
    bool& keep;
    std::unique_ptr<std::FILE, FileCloser>& file;
    ~Remover() {
      if (keep) return;
      file.reset();
      std::error_code ec;
      fs::remove(path, ec);
    }
  } remover{wavPath, keep, wav};

  std::vector<unsigned char> buffer(kOutputBlock);
  std::setvbuf(wav.get(), nullptr, _IOFBF, 64 * 1024);
  const std::string placeholder = WavHeader(f, 0);
  if (std::fwrite(placeholder.data(), 1, placeholder.size(), wav.get()) != placeholder.size()) {
    return writeFailed("cannot write");
  }
  const uint64_t total = stream.audioEnd - stream.audioStart;
  uint64_t data = 0;
  while (true) {
    if (stop && stop->load()) return fail("the decoding was stopped");
    std::size_t done = 0;
    const int r = mpg123_read(mh, buffer.data(), buffer.size(), &done);
    if (done > 0) {
      data += done;
      if (data + placeholder.size() - 8 > UINT32_MAX) {
        return fail("the decoded audio would exceed the 4 GiB limit of a WAV file");
      }
      if (std::fwrite(buffer.data(), 1, done, wav.get()) != done) {
        return writeFailed("cannot write");
      }
    }
    if (progress) progress(reader.pos - reader.start, total);
    if (r == MPG123_DONE) break;
    if (r == MPG123_NEW_FORMAT) {
      long newRate = 0;
      int newChannels = 0, newEncoding = 0;
      mpg123_getformat(mh, &newRate, &newChannels, &newEncoding);
      if (newRate != rate || newChannels != channels)
        return fail("the stream changes its sample rate part way");
      continue;
    }
    if (r != MPG123_OK) return fail(std::string("the MP3 stream cannot be decoded: ") + mpg123_strerror(mh));
  }
  if (data == 0) return fail("the MP3 stream holds no audio that can be decoded");
  // An odd byte count cannot happen with 16-bit samples; the pad byte keeps the rule all the same.
  if ((data & 1) != 0 && std::fputc(0, wav.get()) == EOF) {
    return writeFailed("cannot write");
  }
  const std::string header = WavHeader(f, data);
  if (std::fseek(wav.get(), 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), wav.get()) != header.size() ||
      std::fflush(wav.get()) != 0) {
    return writeFailed("cannot write");
  }
  if (std::fclose(wav.release()) != 0) return writeFailed("cannot write");
  keep = true;
  out.ok = true;
  out.dataBytes = data;
  return out;
}

Mp3Measure MeasureMp3(const SourceFile& file, const Mp3Stream& stream) {
  Mp3Measure out;
  if (!stream.ok) {
    out.problem = stream.problem.empty() ? "no MPEG audio frame was found" : stream.problem;
    return out;
  }
  StreamReader reader{&file, stream.audioStart, stream.audioEnd, stream.audioStart};
  OpenedStream opened = OpenStream(reader);
  if (!opened.handle) {
    out.problem = opened.problem;
    return out;
  }
  // The scan walks every frame header without decoding; the length it gives leaves out the
  // encoder's delay and padding, as the decoding does.
  if (mpg123_scan(opened.handle.get()) != MPG123_OK) {
    out.problem = std::string("the MP3 stream cannot be scanned: ") + mpg123_strerror(opened.handle.get());
    return out;
  }
  const off_t frames = mpg123_length(opened.handle.get());
  if (frames <= 0) {
    out.problem = "the MP3 stream holds no audio that can be decoded";
    return out;
  }
  out.ok = true;
  out.format = Pcm16Format(opened.rate, opened.channels);
  out.frames = static_cast<uint64_t>(frames);
  return out;
}

std::string Mp3DecoderName() { return "libmpg123 API " + std::to_string(MPG123_API_VERSION); }

}  // namespace airfoldex

// Every FROM entry over one folder of hostile files, through airfoldex-cli: random bytes, files cut
// off at every chunk boundary, chunks whose size is 0xFFFFFFFF, 0 or more than the file holds,
// empty files, damaged MP3 and .daf files, hostile sidecars, a hostile CSV list and a damaged ENCO
// database. Whatever a file holds, it fails or converts; the job ends; the sources are byte for byte
// what they were; no temporary file and no half-written destination remains.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "model/ascii_text.h"
#include "riff/av10.h"
#include "riff/bytes.h"
#include "riff/cart.h"
#include "riff/disp.h"
#include "riff/rdxl.h"
#include "riff/scot.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;
using namespace std::string_literals;

// How long one job over the folder may take: far more than it needs (seconds), far less than a hang.
constexpr std::chrono::seconds kJobTimeLimit{300};

// Deterministic bytes (xorshift32), so that every run sees the same folder.
class Noise {
 public:
  explicit Noise(uint32_t seed) : x_(seed) {}
  uint32_t Next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return x_;
  }
  std::string Bytes(std::size_t n) {
    std::string out(n, '\0');
    for (auto& c : out) c = static_cast<char>(Next() & 0xFF);
    return out;
  }

 private:
  uint32_t x_;
};

std::string Le32(uint32_t v) {
  bytes::Writer w;
  w.le32(v);
  return w.data();
}

// A chunk of the rich WAV: where its header starts and how many bytes its body holds.
struct ChunkAt {
  std::string id;
  std::size_t offset;
  std::size_t size;
};

// The chunks of a RIFF WAVE file, which must be well formed.
std::vector<ChunkAt> Chunks(std::string_view wav) {
  std::vector<ChunkAt> out;
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = bytes::le32(wav.data() + at + 4);
    out.push_back({std::string(wav.substr(at, 4)), at, size});
    at += 8 + size + (size & 1u);
  }
  return out;
}

// An ID3v2.3 tag with a title and an artist.
std::string Id3Tag() {
  const auto frame = [](std::string_view id, std::string_view text) {
    bytes::Writer w;
    w.raw(id);
    w.be32(static_cast<uint32_t>(text.size() + 1));
    w.le16(0);
    w.raw(std::string_view("\0", 1));
    w.raw(text);
    return w.data();
  };
  const std::string frames = frame("TIT2", "Id3 Title") + frame("TPE1", "Id3 Artist");
  bytes::Writer w;
  w.raw("ID3");
  w.raw(std::string("\x03\x00\x00", 3));
  w.raw(std::string("\x00\x00", 2));
  w.raw(std::string(1, static_cast<char>(frames.size() >> 7)));
  w.raw(std::string(1, static_cast<char>(frames.size() & 0x7F)));
  w.raw(frames);
  return w.data();
}

// An APE tag with the items a WAV source reads, header and footer.
std::string ApeTag() {
  const std::pair<std::string, std::string> kItems[] = {{"Duration", "185000"},
                                                        {"Title", "Ape"},
                                                        {"Artist", "Ape Artist"},
                                                        {"Intro", "8000"},
                                                        {"Segue", "180000"}};
  std::string items;
  for (const auto& [key, value] : kItems) {
    items += Le32(static_cast<uint32_t>(value.size())) + Le32(0) + key + "\0"s + value;
  }
  const auto record = [&](uint32_t flags) {
    return "APETAGEX" + Le32(2000) + Le32(static_cast<uint32_t>(items.size() + 32)) + Le32(5) + Le32(flags) +
           std::string(8, '\0');
  };
  return record((1u << 31) | (1u << 29)) + items + record(1u << 31);
}

// A WAV that carries every chunk some source system reads: cart, scot, rdxl, LIST/INFO, DISP and an
// id3 chunk before the audio, LIST/INFO, DISP and av10 after it (8 kHz mono, over 8 KiB of audio so
// that the searches near the end run).
std::string RichWav(std::string_view title = "Caf\xE9 Sessions", std::string_view artist = "The Night Crew") {
  CartRecord r;
  SetFixedText(r.ChunkId, "cart");
  SetFixedText(r.Version, "0101");
  SetFixedTextNulPadded(r.Title, title);
  SetFixedTextNulPadded(r.Artist, artist);
  SetFixedTextNulPadded(r.CutID, "MUS1234");
  SetFixedTextNulPadded(r.UserDef, ":01/0:01/F");
  SetFixedText(r.PostTimers[0].Id, "INT ");
  r.PostTimers[0].Value = 8000;
  SetFixedText(r.PostTimers[2].Id, "AUDe");
  r.PostTimers[2].Value = 16000;
  ScotRecord scot = BlankScotRecord();
  SetFixedText(scot.Title, "Scot Title");
  SetFixedText(scot.LengthText, "00:02");
  SetFixedText(scot.IntroSeconds, "01");
  const WaveFormat format{1, 1, 8000, 16000, 2, 16};
  const std::string before =
      RenderCartChunk(r) + RenderScot(scot, false) + BuildRdxlChunk(r, RdxlInputs{2, 1, 1, "2019", {}}) +
      test::MakeListInfo({{"IART", "List Artist"}, {"INAM", "List Title"}, {"ISRF", "1000"}}) +
      BuildDispChunk("Disp Title") + [] {
        const std::string tag = Id3Tag();
        bytes::Writer w;
        const auto at = w.BeginChunk("id3 ");
        w.raw(tag);
        w.EndChunk(at);
        return w.data();
      }();
  const std::string av10 = BuildAv10Chunk(r, format);
  const std::string after = test::MakeListInfo({{"IART", "End Artist"}, {"TTTL", "End Title"}}) +
                            BuildDispChunk("End Disp") + av10 + (av10.size() % 2 ? std::string(1, '\0') : "");
  return test::MakeWavWithChunks(1, 8000, 16, before, test::PatternAudio(20000), after);
}

// A Storq/Air Force file: the AIR1 block first, then fmt and data.
std::string AirWav() {
  std::string block(2048, '\0');
  block.replace(0, 4, "AIR1");
  block.replace(4, 4, Le32(2040));
  block.replace(8, 9, "FILE#2048");
  block.replace(266, 9, "Air Title");
  block.replace(295, 2, "99");
  const std::string wav = test::MakePcmWav(test::PatternAudio(4000), 1, 8000, 16);
  std::string out =
      "RIFF" + Le32(static_cast<uint32_t>(wav.size() - 8 + block.size())) + "WAVE" + block + wav.substr(12);
  return out;
}

// One name per hostile form of the WAV, the MP3, the .daf file and the rest.
std::map<std::string, std::string> HostileFiles() {
  std::map<std::string, std::string> files;
  Noise noise(20261213);

  // The rich WAV cut off at every chunk boundary, at every header's end and inside every body; and
  // each chunk's size made 0xFFFFFFFF, 0, and one byte more than the file holds after it.
  const std::string rich = RichWav();
  files["rich.wav"] = rich;
  int n = 0;
  for (const auto& c : Chunks(rich)) {
    const std::string tag = std::to_string(n++) + "-" + std::string(TrimBlanks(c.id));
    files["cut-" + tag + "-at-start.wav"] = rich.substr(0, c.offset);
    files["cut-" + tag + "-after-header.wav"] = rich.substr(0, c.offset + 8);
    files["cut-" + tag + "-inside.wav"] = rich.substr(0, c.offset + 8 + c.size / 2);
    const auto sized = [&](uint32_t size) {
      std::string s = rich;
      s.replace(c.offset + 4, 4, Le32(size));
      return s;
    };
    files["size-" + tag + "-ffffffff.wav"] = sized(0xFFFFFFFFu);
    files["size-" + tag + "-zero.wav"] = sized(0);
    files["size-" + tag + "-past-end.wav"] = sized(static_cast<uint32_t>(rich.size() - c.offset - 8 + 1));
  }
  const auto riffSized = [&](uint32_t size) { return "RIFF" + Le32(size) + rich.substr(8); };
  files["riff-size-ffffffff.wav"] = riffSized(0xFFFFFFFFu);
  files["riff-size-zero.wav"] = riffSized(0);
  files["empty.wav"] = "";
  files["header-only.wav"] = "RIFF" + Le32(4) + "WAVE";
  for (const std::size_t size : {1, 11, 12, 100, 5000, 30000}) {
    files["noise-" + std::to_string(size) + ".wav"] = noise.Bytes(size);
    files["riff-noise-" + std::to_string(size) + ".wav"] =
        "RIFF" + Le32(0xFFFFFFFFu) + "WAVE" + noise.Bytes(size);
  }
  // Texts that no XML document may hold as they stand: control characters, markup.
  files["control-texts.wav"] = RichWav("\001Bell\007 & <Tab>\tTitle\033", "Art\013ist \"&amp;\"");
  // A timer far past the audio under an id of 8-bit bytes, and a LIST/INFO tag of them.
  std::string eightBit = rich;
  const std::size_t cartAt = rich.find("cart");
  eightBit.replace(cartAt + 692 + 5 * 8, 8, "\xC9nd " + Le32(10 * 3600 * 8000));
  const std::size_t infoAt = rich.find("IART");
  eightBit.replace(infoAt, 8, "\xC9tag" + Le32(0x7FFFFFFFu));
  files["eight-bit-ids.wav"] = eightBit;
  // The same as a .mts file, listed by the systems that take them.
  files["cut-inside.mts"] = rich.substr(0, rich.size() / 2);

  // An APE tag after the audio, cut off and with sizes and counts out of range.
  const std::string ape = test::MakePcmWav(test::PatternAudio(3000), 1, 8000, 16) + ApeTag();
  files["ape.wav"] = ape;
  files["ape-cut.wav"] = ape.substr(0, ape.size() - 10);
  for (const uint32_t size : {0u, 31u, 0xFFFFFFFFu}) {
    std::string s = ape;
    s.replace(s.size() - 32 + 12, 4, Le32(size));
    files["ape-size-" + std::to_string(size) + ".wav"] = s;
  }
  std::string apeCount = ape;
  apeCount.replace(apeCount.size() - 32 + 16, 4, Le32(0xFFFFFFFFu));
  files["ape-count.wav"] = apeCount;

  // The AIR layout, cut off inside its block and with a block size past the end.
  const std::string air = AirWav();
  files["air.wav"] = air;
  files["air-cut.wav"] = air.substr(0, 1000);
  std::string airSize = air;
  airSize.replace(16, 4, Le32(0xFFFFFFF0u));
  files["air-size.wav"] = airSize;

  // Packed names (Arrakis, NextKast) with times no timer holds.
  files["P1+Title+Artist[M]+99999999999999999999+1e308+M+01_01_2020+12_31_2037+0+03_05_0+.wav"] = rich;
  files["P2+T+A[S]+-5+-99999999999+S+99_99_9999+__+x+y+z+.wav"] = rich.substr(0, 5000);

  // Sidecars beside WAVs of their name: XMLDAT and mediaItem with values out of every range.
  files["sidecar1.wav"] = rich;
  files["sidecar1.xml"] =
      "<XMLDAT><Cart>..\\..\\x</Cart><Title>\x01\x02&#0;&#xFFFFFFFF;&#99999999999;</Title>"
      "<Length>99999999999999999999999</Length><Runtime>-1e308</Runtime><Intro_3>1e400</Intro_3>"
      "<Start_Time>99/99/99999 99:99:99 PM</Start_Time><End_Time>1/1/1000 -5:-5:-5 AM</End_Time>";
  files["sidecar2.wav"] = rich;
  files["sidecar2.xml"] =
      "<mediaItem><mediaId>../../evil</mediaId><title><title>\x7F&#x7;</title></title>"
      "<intro><end>99:99:99.99</end></intro><totalLength>-9:-9:-9.99</totalLength>"
      "<extro><start>99:99:99";
  files["sidecar3.wav"] = rich.substr(0, 3000);
  files["sidecar3.xml"] = noise.Bytes(2000);

  // MP3s: cut off at the tag's boundaries, a tag that claims the most it can, sizes that are no
  // syncsafe numbers, an ID3v1 tag alone, noise.
  const std::string mp3 = ReadFileBytes(test::FixtureDir() / "pairs" / "source" / "q-song.mp3");
  for (const std::size_t cut :
       {std::size_t{3}, std::size_t{10}, std::size_t{14}, mp3.size() / 2, mp3.size() - 1}) {
    files["mp3-cut-" + std::to_string(cut) + ".mp3"] = mp3.substr(0, cut);
  }
  const std::string mpeg = ReadFileBytes(test::CorpusDir() / "mutagen" / "silence-44-s.mp3");
  files["id3-max-size.mp3"] = "ID3\x03\x00\x00\x7F\x7F\x7F\x7F"s + mpeg;
  files["id3-not-syncsafe.mp3"] = "ID3\x04\x00\x10\xFF\xFF\xFF\xFF"s + mpeg.substr(0, 4000);
  files["id3-frame-past-end.mp3"] = "ID3\x03\x00\x00\x00\x00\x00\x20TIT2\x7F\xFF\xFF\xFF\x00\x00"s +
                                    std::string(12, 'x') + mpeg.substr(0, 4000);
  files["id3v1-only.mp3"] = "TAG" + std::string(125, '\xFF');
  files["noise.mp3"] = noise.Bytes(6000);
  files["empty.mp3"] = "";

  // Maestro .daf files: the header alone, cut off, a length and flags out of range, noise.
  const std::string daf = test::MakeDafHeader(0xC008) + test::PatternAudio(4000);
  files["daf-header-only.daf"] = daf.substr(0, 2056);
  files["daf-cut.daf"] = daf.substr(0, 100);
  std::string dafLength = daf;
  dafLength.replace(108, 4, Le32(0x7FFFFFFFu));
  files["daf-length.daf"] = dafLength;
  std::string dafNegative = daf;
  dafNegative.replace(108, 4, Le32(0xFFFFFFFFu));
  dafNegative.replace(112, 2, "\xFF\xFF"s);
  dafNegative.replace(80, 7, "9999999");
  files["daf-negative.daf"] = dafNegative;
  files["noise.daf"] = noise.Bytes(3000);

  // The CSV list of the CSV source: rows for some of the files with times out of every range,
  // quotes that never close, NULs and a field longer than any record holds.
  files["list.csv"] =
      "Status,Source,Dest,Cut,Title,Artist,User,Intro,Segue,Length,Ending,Date\r\n"
      "SUCCESS,rich.wav,rich.wav,C1,T,A,,99999999999999999999,1e308,-99999999999,F,\r\n"
      "SUCCESS,ape.wav,ape.wav,\"C2,T,\"A\0B\",,:99:99,99:99:99,,C\r\n"
      "SUCCESS,air.wav,air.wav,C3,"s +
      std::string(5000, 'x') + "\r\n\"unclosed,header-only.wav";
  return files;
}

// A damaged ENCO database: the fixture cut off inside a record, with a record length of 1.
std::string HostileDatabase() {
  std::string dbf = ReadFileBytes(test::FixtureDir() / "enco" / "cuts.dbf");
  const std::size_t headerLength = bytes::le16(dbf.data() + 8);
  dbf.resize(std::min(dbf.size(), headerLength + 3 * 1499 + 700));
  std::string shortRecords = dbf;
  shortRecords.replace(10, 2, std::string("\x01\x00", 2));
  return shortRecords;
}

// True when a written WAV is whole: its RIFF size is its length less 8 and its chunks, fmt and data
// among them, end exactly at its end (the last one without its pad byte, as AudioVault's av10).
bool CompleteWav(std::string_view wav) {
  if (wav.size() < 12 || wav.substr(0, 4) != "RIFF" || wav.substr(8, 4) != "WAVE") return false;
  if (bytes::le32(wav.data() + 4) != wav.size() - 8) return false;
  bool fmt = false, data = false;
  std::size_t at = 12;
  while (at < wav.size()) {
    if (wav.size() - at < 8) return false;
    const uint64_t size = bytes::le32(wav.data() + at + 4);
    fmt = fmt || wav.substr(at, 4) == "fmt ";
    data = data || wav.substr(at, 4) == "data";
    if (size > wav.size() - at - 8) return false;
    at += 8 + size + (size & 1u);
    if (at == wav.size() + 1) return fmt && data;
  }
  return fmt && data;
}

// True when every character of a written sidecar may stand in an XML document: no control
// character but tab, LF and CR, neither as itself nor as a character reference.
bool XmlCharacters(std::string_view xml) {
  for (std::size_t i = 0; i < xml.size(); ++i) {
    const auto c = static_cast<unsigned char>(xml[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if (xml.substr(i, 2) == "&#") {
      const bool hex = xml.substr(i + 2, 1) == "x";
      const uint64_t cp =
          std::strtoull(std::string(xml.substr(i + (hex ? 3 : 2), 12)).c_str(), nullptr, hex ? 16 : 10);
      if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') return false;
    }
  }
  return true;
}

// True when the bytes are UTF-8.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || text.size() - i < n) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// The regular files of a folder by name, with their bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_regular_file()) out[PathText(e.path().filename())] = ReadFileBytes(e.path());
  }
  return out;
}

// Runs one job over a fresh copy of the hostile folder; returns what went wrong, empty when nothing.
std::string RunHostile(const std::map<std::string, std::string>& files, const std::string& database,
                       const std::string& from, const std::string& to) {
  TempDir dir;
  const fs::path src = dir / "src", dst = dir / "dst";
  fs::create_directory(src);
  for (const auto& [name, bytes] : files) WriteFileBytes(src / test::TextPath(name), bytes);
  WriteFileBytes(dir / "cuts.dbf", database);
  fs::create_directory(dir / "data");
  WriteFileBytes(dir / "run.ini", "[Settings]\r\nErrorStops=0\r\nDBFFile=" + PathText(dir / "cuts.dbf") +
                                      "\r\n[CSV]\r\nFlag1=1\r\nFlag2=2\r\nFlag3=3\r\nFlag4=1\r\nFlag5=1\r\n"
                                      "Flag6=2\r\nFlag7=3\r\nFlag8=1\r\n");
  const auto before = Snapshot(src);
  // Links planted where the job writes for itself: a FAILED copy and the ENCO export must never
  // be written through them (they lead into a folder that must stay empty).
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directory(elsewhere);
  bool linked = !test::kWindows;
  if (linked) {
    std::error_code ec;
    fs::create_directory(src / "FAILED");
    for (const auto& [name, bytes] : files) {
      fs::create_symlink(elsewhere / test::TextPath(name), src / "FAILED" / test::TextPath(name), ec);
    }
    fs::create_directory(dst);
    fs::create_symlink(elsewhere / "dbf.csv", dst / "dbf.csv", ec);
    linked = !ec;
  }

  test::RunOptions options;
  options.env = {{"AIRFOLDEX_DATA", PathText(dir / "data")}};
  options.timeout = kJobTimeLimit;
  const auto [status, out, err] =
      test::RunCli({"convert", "--from", from, "--to", to, "--source", PathText(src), "--dest", PathText(dst),
                    "--log", PathText(dir / "log.txt"), "--settings", PathText(dir / "run.ini"), "--yes"},
                   options);

  std::ostringstream problems;
  const std::string run = from + " -> " + to + ": ";
  if (status == -1) problems << run << "the job did not end within its time\n";
  if (status != 0 && status != 1) {
    problems << run << "exit status " << status << "\n"
             << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
  }
  if (!IsUtf8(out) || !IsUtf8(ReadFileBytes(dir / "log.txt"))) problems << run << "output or log not UTF-8\n";
  if (out.find("Job Completed! Files Passed: ") == std::string::npos) {
    problems << run << "no summary of a completed job:\n" << out << err << "\n";
  }
  // The sources are what they were; the FAILED folder holds copies of them.
  const auto after = Snapshot(src);
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    if (it == after.end() || it->second != bytes) problems << run << "the source " << name << " changed\n";
  }
  if (after.size() != before.size()) problems << run << "files appeared in the source folder\n";
  if (fs::is_directory(src / "FAILED")) {
    for (const auto& [name, bytes] : Snapshot(src / "FAILED")) {
      const auto it = before.find(name);
      if (it == before.end() || it->second != bytes) problems << run << "FAILED/" << name << " is no copy\n";
    }
  }
  if (linked && !fs::is_empty(elsewhere)) problems << run << "a file was written through a planted link\n";
  // Nothing half-written: no temporary file, every WAV whole, every sidecar ends where it should.
  if (fs::is_directory(dst)) {
    for (const auto& [name, bytes] : Snapshot(dst)) {
      const std::string lower = ToLowerAscii(name);
      if (lower.starts_with(".afx-")) problems << run << "a temporary file remains: " << name << "\n";
      if (lower.ends_with(".wav") && !CompleteWav(bytes)) problems << run << name << " is not a whole WAV\n";
      if (lower.ends_with(".xml") && bytes.find("</XMLDAT>\r\n") == std::string::npos &&
          bytes.find("</mediaItem>") == std::string::npos) {
        problems << run << "the sidecar " << name << " is cut off\n";
      }
      if (lower.ends_with(".xml") && !XmlCharacters(std::string_view(bytes).substr(0, bytes.find('\0')))) {
        problems << run << "the sidecar " << name << " holds characters XML does not\n";
      }
      if (lower.ends_with(".asc") && !bytes.ends_with("\r\n")) problems << run << name << " is cut off\n";
    }
  }
  return problems.str();
}

// The entries of "Convert From" and "Convert To" as the program lists them.
struct Lists {
  std::vector<std::string> froms, tos;
};
Lists FormatLists() {
  const auto listing = test::RunCli({"formats"});
  EXPECT_EQ(listing.status, 0);
  Lists out;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string list, position, code, text;
    fields >> list >> position >> code;
    std::getline(fields >> std::ws, text);
    (list == "FROM" ? out.froms : out.tos).push_back(text);
  }
  return out;
}

TEST(HostileFolder, EveryFromEntryFailsOrConvertsEachFileAndLeavesTheSourcesAsTheyWere) {
  const auto [froms, tos] = FormatLists();
  ASSERT_FALSE(froms.empty());
  ASSERT_FALSE(tos.empty());

  // Each source into a cart target and into one of the others in turn, so that every target's
  // writer meets the hostile records too.
  std::vector<std::pair<std::string, std::string>> runs;
  std::size_t next = 0;
  for (std::size_t i = 0; i < std::max(froms.size(), tos.size()); ++i) {
    const std::string& from = froms[i % froms.size()];
    if (i < froms.size()) runs.emplace_back(from, "CART Chunk");
    if (tos[next % tos.size()] == "CART Chunk") ++next;
    runs.emplace_back(from, tos[next++ % tos.size()]);
  }

  const auto files = HostileFiles();
  const std::string database = HostileDatabase();
  std::string problems;
  const std::size_t workers = std::max(2u, std::thread::hardware_concurrency());
  for (std::size_t start = 0; start < runs.size(); start += workers) {
    std::vector<std::future<std::string>> running;
    for (std::size_t i = start; i < std::min(runs.size(), start + workers); ++i) {
      running.push_back(std::async(std::launch::async, RunHostile, std::cref(files), std::cref(database),
                                   runs[i].first, runs[i].second));
    }
    for (auto& r : running) problems += r.get();
  }
  EXPECT_EQ(problems, "");
}

// What inspect shows of every hostile file, read as each FROM entry reads it, is text: its JSON is
// UTF-8 whatever bytes the files hold, and nothing is written.
TEST(HostileFolder, InspectShowsEveryHostileFileAsTextForEveryFromEntry) {
  TempDir dir;
  const fs::path src = dir / "src";
  fs::create_directory(src);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : HostileFiles()) {
    WriteFileBytes(src / test::TextPath(name), bytes);
    names.push_back(PathText(src / test::TextPath(name)));
  }
  const auto before = Snapshot(src);
  test::RunOptions options;
  options.env = {{"AIRFOLDEX_DATA", PathText(dir / "data")}};
  options.timeout = kJobTimeLimit;
  for (const auto& from : FormatLists().froms) {
    SCOPED_TRACE(from);
    std::vector<std::string> args{"inspect", "--json", "--from", from};
    args.insert(args.end(), names.begin(), names.end());
    const auto [status, out, err] = test::RunCli(args, options);
    EXPECT_TRUE(status == 0 || status == 1) << status << "\n"
                                            << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
    EXPECT_TRUE(out.starts_with("[") && out.find_last_not_of("\n") == out.rfind(']')) << out.substr(0, 200);
    EXPECT_TRUE(IsUtf8(out));
  }
  EXPECT_TRUE(Snapshot(src) == before);
}

}  // namespace
}  // namespace airfoldex

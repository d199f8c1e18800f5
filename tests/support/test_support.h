#pragma once

// Shared helpers for the tests: scoped temporary folders, small WAV builders, running peers.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cart_record.h"

namespace airfoldex::test {

// Whether these tests run as a Windows program (under wine, or on Windows itself).
#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// A fresh folder under the system's temp folder, removed with everything in it at scope end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The test fixtures of the repository (tests/fixtures).
std::filesystem::path FixtureDir();

// The copies of real files made by other programs that named tests use (tests/fixtures/corpus,
// laid out as the shared corpus is).
std::filesystem::path CorpusDir();

// The whole shared corpus, for the sweeps over every file in it: AIRFOLDEX_CORPUS when set, else
// the corpus folder the build found beside the repository; nothing when neither exists.
std::optional<std::filesystem::path> SharedCorpus();

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The bytes of a plain PCM WAV: RIFF header, 16-byte fmt chunk, data chunk holding `audio`
// (with a pad byte when odd).
std::string MakePcmWav(std::string_view audio, uint16_t channels = 2, uint32_t rate = 44100,
                       uint16_t bits = 16);

// A RIFF WAVE with a 16-byte PCM fmt chunk, `before` between fmt and data, the data chunk
// holding `audio` (padded when odd) and `after` behind it.
std::string MakeWavWithChunks(uint16_t channels, uint32_t rate, uint16_t bits, std::string_view before,
                              std::string_view audio, std::string_view after);

// A blank record with the standard timer ids in the first five slots, as the default record and
// the readers that build one leave them.
CartRecord RecordWithStandardTimers();

// A LIST/INFO chunk with the given (tag, text) entries, each value NUL-terminated and padded.
std::string MakeListInfo(std::initializer_list<std::pair<std::string_view, std::string_view>> entries);

// A Maestro .daf header of 2056 bytes: title "Saturday Night Show" at 37, intro text "15" at 80,
// one minute of CD audio as the length (x256) at 108, `flags` at 112, artist "DJ Nightowl" at
// 264, tag text "  notes  " at 328, category "SHOW" at 504, cut "SN0412" at 520.
std::string MakeDafHeader(uint16_t flags);

// Deterministic audio bytes of the given length.
std::string PatternAudio(std::size_t length);

// Runs a shell command (sh on Linux, cmd on Windows); returns its exit status and puts stdout (and
// stderr when asked) in `out`. For the peer tools of the Linux tests; programs of our own are started
// with RunProgram, which needs no shell.
int RunCommand(const std::string& command, std::string* out = nullptr, bool mergeStderr = false);

// The UTF-8 text of a path, and a path from UTF-8 text, as the program itself reads and writes
// names (on Windows a narrow std::string would be read in the ANSI code page).
std::string PathText(const std::filesystem::path& path);
std::filesystem::path TextPath(std::string_view utf8);

// How RunProgram starts a program.
struct RunOptions {
  // Set in the program's environment, on top of this process's own.
  std::vector<std::pair<std::string, std::string>> env;
  // stderr goes where stdout goes, in the order the program writes them.
  bool mergeStderr = false;
  // A program still running after this long is ended and gets status -1 (zero: no limit).
  std::chrono::seconds timeout{0};
};

// What a program did: its exit status (-1 when it could not start or was ended) and what it
// printed. Windows' text-mode line ends (CR LF) read as "\n", so the same expectations hold on
// both systems.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts a program with an argument list, with no shell in between, and waits for it. argv[0] is
// the program (a path, or a name looked up on PATH).
ProgramRun RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// airfoldex-cli of this build with the given arguments.
ProgramRun RunCli(const std::vector<std::string>& args, const RunOptions& options = {});

// The airfoldex-cli executable of this build.
std::string CliPath();

// A file's modification and access times in whole seconds since 1970 (UTC), as the system keeps
// them; nothing when the file cannot be looked at.
struct FileTimes {
  int64_t modified = 0;
  int64_t accessed = 0;
};
std::optional<FileTimes> TimesOf(const std::filesystem::path& path);

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// True when a program is on PATH (peer tools: sox, ffmpeg, ffprobe ...). Under CI (CI=true) on
// Linux a missing one throws instead, which fails the test: there every peer is installed.
bool HaveProgram(const std::string& name);

// The cart chunk of a WAV file as libsndfile reads it: "field=value" lines (title, artist, cut_id,
// out_cue, user_def, timer<n>=<id>:<value>, frames ...). nullopt when this build has no libsndfile;
// empty when libsndfile finds no cart chunk. Under CI on Linux a build without it throws.
std::optional<std::string> SndfileCart(const std::filesystem::path& wav);

}  // namespace airfoldex::test

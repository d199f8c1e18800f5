/*
 * Implements the shared test helpers: scoped temporary folders, whole-file reads and writes, byte
 * builders for RIFF WAVE, LIST/INFO and .daf headers, and two ways of starting programs. The byte
 * builders all write through bytes::Writer, bracketing each chunk with BeginChunk and EndChunk.
 * RunCommand goes through a shell with popen and serves the peer tools. RunProgram starts a
 * program without a shell: CreateProcessW with one reader thread per pipe on Windows, posix_spawnp
 * with a poll loop elsewhere, and both fill the same ProgramRun. Peer lookups call MissingPeer,
 * which turns a skip into a thrown failure under CI=true on Linux.
 */
#include "support/test_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <map>
#include <mutex>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "riff/bytes.h"
#include "support/job_bench.h"

namespace airfoldex::test {

namespace fs = std::filesystem;

// Random names make a clash with another test process unlikely; create_directory returns false
// when the name already exists, so the loop simply tries another name, up to 100 times.
TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = fs::temp_directory_path() / ("airfoldex-test-" + std::to_string(rd()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails or path_ is
  // empty.
  fs::remove_all(path_, ec);
}

fs::path FixtureDir() { return fs::path(AIRFOLDEX_TEST_FIXTURES); }

fs::path CorpusDir() { return FixtureDir() / "corpus"; }

std::optional<fs::path> SharedCorpus() {
  const char* env = std::getenv("AIRFOLDEX_CORPUS");
  // An empty AIRFOLDEX_CORPUS counts as unset, so the build's corpus folder is used instead.
  const fs::path root = env && *env ? fs::path(env) : fs::path(AIRFOLDEX_TEST_CORPUS);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return std::nullopt;
  return root;
}

std::string ReadFileBytes(const fs::path& path) {
  // No error is reported: a file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const fs::path& path, std::string_view bytes) {
  // The file is truncated first, so a shorter write never leaves old bytes behind; the parent
  // folder must already exist.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MakeWavWithChunks(uint16_t channels, uint32_t rate, uint16_t bits, std::string_view before,
                              std::string_view audio, std::string_view after) {
  bytes::Writer w;
  const auto riff = w.BeginChunk("RIFF");
  w.raw("WAVE");
  const auto fmt = w.BeginChunk("fmt ");
  // Bytes per sample frame: 2 channels of 16 bits give 2 * 2 = 4, and 24 bits round up to 3 bytes
  // per channel, so 2 * 3 = 6.
  const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  w.le16(1);  // PCM
  w.le16(channels);
  w.le32(rate);
  // Byte rate is rate times frame size, e.g. 44100 * 4 = 176400 for 16-bit stereo.
  w.le32(rate * align);
  w.le16(align);
  w.le16(bits);
  w.EndChunk(fmt);
  w.raw(before);
  const auto data = w.BeginChunk("data");
  w.raw(audio);
  w.EndChunk(data);
  w.raw(after);
  // The RIFF size is patched here rather than through EndChunk so that it also covers `after`; it
  // counts every byte except the 8 of the RIFF id and size field.
  w.PatchLe32(riff, static_cast<uint32_t>(w.size() - 8));
  return w.data();
}

std::string MakePcmWav(std::string_view audio, uint16_t channels, uint32_t rate, uint16_t bits) {
  return MakeWavWithChunks(channels, rate, bits, "", audio, "");
}

std::string MakeDafHeader(uint16_t flags) {
  std::string h(2056, '\0');
  const auto put = [&](std::size_t at, std::string_view text) { text.copy(h.data() + at, text.size()); };
  put(37, "Saturday Night Show");
  put(80, "15");
  bytes::Writer len;
  // One minute of CD audio is 176400 bytes per second * 60 = 10584000 bytes, stored divided by
  // 256; the integer division gives 41343.
  len.le32(176400u * 60 / 256);
  put(108, len.data());
  bytes::Writer f;
  f.le16(flags);
  put(112, f.data());
  put(264, "DJ Nightowl");
  put(328, "  notes  ");
  put(504, "SHOW");
  put(520, "SN0412");
  return h;
}

// A xorshift generator with a fixed nonzero seed, so the same length gives the same bytes on every
// run and the state never gets stuck at zero.
std::string PatternAudio(std::size_t length) {
  std::string out(length, '\0');
  uint32_t x = 2463534242u;
  for (auto& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return out;
}

int RunCommand(const std::string& command, std::string* out, bool mergeStderr) {
  // Merging is done by the shell itself through the appended redirection.
  const std::string full = command + (mergeStderr ? " 2>&1" : "");
#ifdef _WIN32
  FILE* pipe = _popen(full.c_str(), "rb");
#else
  FILE* pipe = popen(full.c_str(), "r");
#endif
  if (!pipe) return -1;
  std::array<char, 4096> buf{};
  std::string collected;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) collected.append(buf.data(), n);
  if (out) *out = collected;
#ifdef _WIN32
  return _pclose(pipe);
#else
  const int status = pclose(pipe);
  // A command ended by a signal has no exit status and gives -1, the same as a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

#ifdef _WIN32

namespace {

std::wstring Wide(std::string_view utf8) {
  // Returns early so the conversion functions are never called with a length of zero, which they
  // treat as an error.
  if (utf8.empty()) return {};
  // The first call with no buffer only measures the converted length; the second fills a buffer of
  // that size.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// One argument as the C runtime of the started program splits the command line again: quoted when
// it holds blanks or quotes, backslashes doubled before a quote.
std::wstring QuotedArgument(const std::wstring& arg) {
  // An argument with no blanks or quotes passes unchanged; an empty one still needs quotes, or it
  // would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows: before a quote each is doubled and one more
    // escapes the quote, so say "hi" becomes "say \"hi\"".
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

// This process's environment with the options' variables set: the block CreateProcessW takes.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& set) {
  struct NoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
      return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    }
  };
  // Windows variable names ignore case and the block must be sorted by name without case, which
  // the ordinal no-case ordering of the map gives; setting "path" replaces an existing "Path" and
  // keeps the spelling already stored.
  std::map<std::wstring, std::wstring, NoCase> vars;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      const std::wstring entry(p);
      const auto eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with '='
      if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : set) vars[Wide(name)] = Wide(value);
  std::wstring out;
  for (const auto& [name, value] : vars) out += name + L"=" + value + L'\0';
  // Each entry ends in its own NUL and the block ends in one more.
  return out + L'\0';
}

void ReadAll(HANDLE from, std::string& into) {
  std::array<char, 4096> buf{};
  DWORD n = 0;
  // Stops when ReadFile fails, which it does once every write end of the pipe is closed, or when
  // it returns no bytes.
  while (ReadFile(from, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr) && n > 0)
    into.append(buf.data(), n);
}

std::string WithoutCarriageReturns(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped: "a\r\nb\r" becomes "a\nb\r".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::string PathText(const fs::path& path) { return Narrow(path.native()); }

fs::path TextPath(std::string_view utf8) { return fs::path(Wide(utf8)); }

ProgramRun RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  ProgramRun run;
  if (argv.empty()) return run;
  std::wstring commandLine;
  // Each argument is quoted on its own and joined with single blanks, so the child's runtime
  // splits the line back into the same argv.
  for (const auto& arg : argv) commandLine += (commandLine.empty() ? L"" : L" ") + QuotedArgument(Wide(arg));
  std::wstring environment = EnvironmentBlock(options.env);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  // Pipes created without security attributes are not inheritable; the write ends are made
  // inheritable only under the lock below.
  if (!CreatePipe(&outRead, &outWrite, nullptr, 0)) return run;
  if (!options.mergeStderr && !CreatePipe(&errRead, &errWrite, nullptr, 0)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    return run;
  }
  // The child's stdin reads from NUL, so it never waits on the test's console.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                           0, nullptr);

  PROCESS_INFORMATION pi{};
  BOOL started = FALSE;
  {
    // A child inherits every inheritable handle of this process: the pipe ends are inheritable only
    // while their own child starts, so that programs started side by side never hold each other's
    // pipes open.
    static std::mutex creating;
    const std::lock_guard<std::mutex> lock(creating);
    SetHandleInformation(outWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    if (errWrite) SetHandleInformation(errWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = outWrite;
    si.hStdError = options.mergeStderr ? outWrite : errWrite;
    started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr, &si, &pi);
    // The parent's write ends are closed before the lock is released, so no later child inherits
    // them and the readers see end of file once this child exits.
    CloseHandle(outWrite);
    if (errWrite) CloseHandle(errWrite);
  }
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    CloseHandle(outRead);
    if (errRead) CloseHandle(errRead);
    return run;
  }
  std::thread errReader;
  // Each pipe gets its own reader so a child that fills one pipe is never stuck while the other is
  // being read.
  if (errRead) errReader = std::thread([&] { ReadAll(errRead, run.err); });
  std::thread outReader([&] { ReadAll(outRead, run.out); });
  const DWORD limit =
      options.timeout.count() > 0 ? static_cast<DWORD>(options.timeout.count() * 1000) : INFINITE;
  bool ended = false;
  if (WaitForSingleObject(pi.hProcess, limit) == WAIT_TIMEOUT) {
    TerminateProcess(pi.hProcess, 1);
    // Waiting again after TerminateProcess makes sure the process has ended before its handles are
    // closed.
    WaitForSingleObject(pi.hProcess, INFINITE);
    ended = true;
  }
  // The readers are joined only after the process has ended; they finish when their pipe reports
  // end of file.
  outReader.join();
  if (errReader.joinable()) errReader.join();
  DWORD code = 0;
  // A program ended for running too long keeps status -1; otherwise the status is its exit code.
  if (!ended && GetExitCodeProcess(pi.hProcess, &code)) run.status = static_cast<int>(code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(outRead);
  if (errRead) CloseHandle(errRead);
  run.out = WithoutCarriageReturns(std::move(run.out));
  run.err = WithoutCarriageReturns(std::move(run.err));
  return run;
}

#else

std::string PathText(const fs::path& path) { return path.string(); }

fs::path TextPath(std::string_view utf8) { return fs::path(std::string(utf8)); }

ProgramRun RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  ProgramRun run;
  if (argv.empty()) return run;
  int outPipe[2], errPipe[2] = {-1, -1};
  // O_CLOEXEC keeps these descriptors out of every other program this process starts; the dup2
  // into the child's stdout and stderr makes copies without that flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
  if (!options.mergeStderr && pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers but does not change the strings.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // This process's environment with the options' variables set, made before the child starts.
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    // A variable of this process is left out when its entry starts with "name=" for any option
    // variable; the names are compared with case.
    for (const auto& [name, value] : options.env) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced) vars.push_back(entry);
  }
  for (const auto& [name, value] : options.env) vars.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp points into vars, which must outlive the posix_spawnp call below.
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, options.mergeStderr ? outPipe[1] : errPipe[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The write ends are closed in the parent so read returns 0 once the child and anything it
  // started have closed theirs.
  close(outPipe[1]);
  if (errPipe[1] >= 0) close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    if (errPipe[0] >= 0) close(errPipe[0]);
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  bool ended = false;
  // With merged output errPipe[0] stays -1, and poll ignores a negative descriptor, so only stdout
  // is read.
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  std::array<char, 4096> buf{};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    int wait = -1;
    if (options.timeout.count() > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 && !ended) {
        kill(pid, SIGKILL);
        ended = true;
      }
      // Once the deadline passes the child is killed once, then the loop waits without limit for
      // both pipes to close.
      wait = ended ? -1 : static_cast<int>(left.count());
    }
    if (poll(fds, 2, wait) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR also lead to a read, which then returns 0 or an error and closes the
      // descriptor.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf.data(), buf.size());
      if (n > 0) {
        into[i]->append(buf.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it, so the child is always reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A killed child, or one ended by a signal, gets -1 even when it did leave a status.
  run.status = !ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

#endif

ProgramRun RunCli(const std::vector<std::string>& args, const RunOptions& options) {
  // The build's CLI becomes argv[0], ahead of the given arguments.
  std::vector<std::string> argv{CliPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, options);
}

std::string CliPath() {
  const char* env = std::getenv("AIRFOLDEX_CLI");
  // An empty AIRFOLDEX_CLI counts as unset.
  return env && *env ? env : AIRFOLDEX_TEST_CLI;
}

CartRecord RecordWithStandardTimers() {
  CartRecord r;
  for (std::size_t slot = 0; slot < kStandardTimerIds.size(); ++slot) {
    // Slot i gets the i-th standard id; slots beyond that list stay as the blank record has them.
    SetFixedText(r.PostTimers[slot].Id, kStandardTimerIds[slot]);
  }
  return r;
}

std::string MakeListInfo(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  bytes::Writer w;
  const auto list = w.BeginChunk("LIST");
  w.raw("INFO");
  for (const auto& [tag, text] : entries) {
    const auto sub = w.BeginChunk(tag);
    w.raw(text);
    // A plain "\0" would make an empty string_view, as the constructor stops at the first NUL; the
    // explicit length writes the terminator.
    w.raw(std::string_view("\0", 1));
    w.EndChunk(sub);
  }
  w.EndChunk(list);
  return w.data();
}

std::optional<FileTimes> TimesOf(const fs::path& path) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  const auto seconds = [](const FILETIME& ft) {
    const auto ticks =
        static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    // Subtracting the ticks between 1601 and 1970 and dividing by ten million gives seconds since
    // 1970; division truncates, so 1.5 s becomes 1.
    return (ticks - 116444736000000000LL) / 10000000;  // 100 ns steps since 1601
  };
  return FileTimes{seconds(data.ftLastWriteTime), seconds(data.ftLastAccessTime)};
#else
  struct stat st {};
  // stat follows symbolic links, so these are the times of the file a link points to.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileTimes{static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_atime)};
#endif
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overload gives an empty list for a missing folder instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    names.push_back(PathText(e.path().filename()));
  // Sorted in byte order of the UTF-8 names, so the list is the same on every system.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Under CI (CI=true) on Linux, where scripts/test installed every peer, a check that would be
// skipped for a missing peer fails instead: a skip there hides a check that never ran.
void MissingPeer(const std::string& what) {
#ifndef _WIN32
  const char* ci = std::getenv("CI");
  // Only the exact value "true" counts; CI=1 lets the check be skipped.
  if (ci && std::string(ci) == "true") {
    throw std::runtime_error(what + " is missing under CI; scripts/ensure-deps --with-peers installs it");
  }
#else
  (void)what;
#endif
}

}  // namespace

bool HaveProgram(const std::string& name) {
#ifdef _WIN32
  // The peer tools are Linux programs: under wine, only a Windows build on PATH would do.
  wchar_t found[MAX_PATH];
  // SearchPathW appends ".exe" when the name has no extension and returns the found path's length,
  // 0 when nothing is found.
  return SearchPathW(nullptr, Wide(name).c_str(), L".exe", MAX_PATH, found, nullptr) > 0;
#else
  // The shell's command -v exits with 0 only when the name resolves; the name goes into the
  // command unquoted.
  const bool found = RunCommand("command -v " + name + " >/dev/null 2>&1") == 0;
  // Under CI this throws, so false is returned only outside CI.
  if (!found) MissingPeer("the peer tool " + name);
  return found;
#endif
}

std::optional<std::string> SndfileCart(const std::filesystem::path& wav) {
#ifdef AIRFOLDEX_TEST_SNDFILE_CART
  const std::string tool = AIRFOLDEX_TEST_SNDFILE_CART;
#else
  const std::string tool;
#endif
  if (tool.empty()) {
    MissingPeer("libsndfile (the cart chunk reader the tests compare with)");
    return std::nullopt;
  }
  std::string out;
  // stderr is discarded and any nonzero status gives an empty string rather than nullopt, matching
  // the case of no cart chunk.
  const int status = RunCommand(tool + " '" + wav.string() + "' 2>/dev/null", &out);
  return status == 0 ? out : std::string();
}

}  // namespace airfoldex::test

/*
 * Gives the program one set of file and environment calls, each with a Windows body and a POSIX
 * body chosen at compile time by _WIN32. The Windows side goes through UTF-16 with Wide and Utf8
 * and converts FILETIME values and Win32 errors with its helpers; the POSIX side hands path bytes
 * straight to the system. CreateNewFile and RemoveUnlessInUse work as a pair: on POSIX the
 * exclusive flock taken at creation is what the removal tests, on Windows the open file itself
 * makes DeleteFileW refuse.
 */
#include "model/platform.h"

#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif
#endif

namespace airfoldex {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

std::wstring Wide(std::string_view utf8) {
  // The API treats a zero length as an error, so empty text returns early; the first call only
  // measures, the second fills a buffer of exactly that size.
  if (utf8.empty()) return {};
  // Without MB_ERR_INVALID_CHARS, bytes that are no UTF-8 become U+FFFD.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// FILETIME counts 100-nanosecond steps since 1601-01-01 UTC.
constexpr int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;

FILETIME ToFileTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Counts 100 ns ticks since the Unix epoch, then shifts the origin: a time at the Unix epoch
  // gives exactly kFileTimeOfUnixEpoch ticks, then split into 32-bit halves through an unsigned
  // value.
  const int64_t ticks =
      duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(when.time_since_epoch()).count() +
      kFileTimeOfUnixEpoch;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

std::chrono::system_clock::time_point FromFileTime(const FILETIME& ft) {
  using namespace std::chrono;
  // The halves are joined before the origin shift; converting the ticks to a finer clock unit is
  // exact, to a coarser one it truncates.
  const int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) -
      kFileTimeOfUnixEpoch;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(duration<int64_t, std::ratio<1, 10000000>>(ticks)));
}

// The errno value closest to a Windows error, for messages made with strerror.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    // Sharing and lock violations read as permission denied, so a file another process holds shows
    // as EACCES; anything unmapped becomes EIO.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}

}  // namespace

fs::path Utf8Path(std::string_view utf8) { return fs::path(Wide(utf8)); }

std::string PathUtf8(const fs::path& path) { return Utf8(path.native()); }

bool SameFile(const fs::path& a, const fs::path& b) {
  // The volume and the file index identify a file or folder; a folder opens with backup semantics.
  const auto identity = [](const fs::path& p, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks for metadata only, so files that cannot be read still open, and full sharing
    // leaves other holders undisturbed.
    HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  // Short-circuits: when a cannot be opened, b is never opened and the answer is false.
  return identity(a, x) && identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

bool ForbiddenInFileName(char c) {
  return c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

std::FILE* CreateNewFile(const fs::path& path) {
  // The C library's "x" mode is not honoured here: the exclusive create is the system's own.
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  // _O_EXCL with _O_CREAT makes the open fail with EEXIST on a taken name, and _S_IWRITE keeps the
  // new file writable; errno from that failure is what the caller sees.
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) {
    const int error = errno;
    _close(fd);
    errno = error;
  }
  return f;
}

std::FILE* OpenForAppending(const fs::path& path) { return _wfopen(path.c_str(), L"ab"); }

std::FILE* OpenForReading(const fs::path& path) { return _wfopen(path.c_str(), L"rb"); }

bool CloneFileContents(std::FILE*, std::FILE*) { return false; }

// Any refusal gives false, whether the file is open elsewhere, missing or read-only.
bool RemoveUnlessInUse(const fs::path& path) {
  // Windows refuses to delete a file that a run holds open.
  return DeleteFileW(path.c_str()) != 0;
}

// fflush hands the C buffer to the system and _commit asks the system to write its cache to the
// disk; the && skips the commit when the flush fails.
bool FlushBeforeRename(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

std::optional<std::chrono::system_clock::time_point> FileModifiedTime(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FromFileTime(data.ftLastWriteTime);
}

bool SetFileTimes(const fs::path& path, std::chrono::system_clock::time_point when) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too, as utimensat would.
  HANDLE h =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return false;
  }
  const FILETIME ft = ToFileTime(when);
  // Access and write times both become `when`; the null creation time leaves it as it was.
  const bool ok = SetFileTime(h, nullptr, &ft, &ft) != 0;
  // errno is set before CloseHandle, which could change the last error.
  if (!ok) errno = ErrnoOf(GetLastError());
  CloseHandle(h);
  return ok;
}

void CopyFileReplacing(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // std::filesystem::copy_file of this C++ library refuses an existing target here, whatever the
  // options say; the system's copy replaces it.
  ec.clear();
  // FALSE is the fail-if-exists flag, so an existing target is overwritten; the error stays a
  // Windows code in system_category.
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
    ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
  }
}

std::string EnvironmentText(const char* name) {
  const wchar_t* value = _wgetenv(Wide(name).c_str());
  return value ? Utf8(value) : std::string();
}

std::optional<fs::path> ExecutableFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    // A result equal to the buffer size means the path was cut short, so the buffer doubles: a
    // 300-character path fills all 260, then fits in 520.
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

#else

fs::path Utf8Path(std::string_view utf8) { return fs::path(std::string(utf8)); }

std::string PathUtf8(const fs::path& path) { return path.string(); }

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

bool ForbiddenInFileName(char) { return false; }

std::FILE* CreateNewFile(const fs::path& path) {
  // O_EXCL with O_CREAT refuses any existing name, a link included, without following it;
  // O_CLOEXEC keeps the descriptor, and with it the lock, out of child processes; 0666 is narrowed
  // by the umask.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // Held while the file is open: a clean-up of another run sees that it is in use.
  (void)flock(fd, LOCK_EX | LOCK_NB);
  // Should the lock fail, the file is still returned, only unmarked; fdopen takes over the
  // descriptor, so fclose is what releases the lock.
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

bool CloneFileContents(std::FILE* to, std::FILE* from) {
#ifdef FICLONE
  // Destination first, then source; file systems without reflinks, or two files on different file
  // systems, fail the ioctl and give false.
  return ioctl(fileno(to), FICLONE, fileno(from)) == 0;
#else
  (void)to;
  (void)from;
  return false;
#endif
}

bool RemoveUnlessInUse(const fs::path& path) {
  // O_NOFOLLOW makes a link fail to open, so a link is never removed through this call.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // The lock of the run that writes it: taken, the file is that run's and stays.
  const bool unused = flock(fd, LOCK_EX | LOCK_NB) == 0;
  // The lock taken here is held through the unlink and released by close, so a second clean-up
  // running at the same moment fails its own flock and leaves the file.
  const bool removed = unused && unlink(path.c_str()) == 0;
  close(fd);
  return removed;
}

std::FILE* OpenForAppending(const fs::path& path) { return std::fopen(path.c_str(), "ab"); }

std::FILE* OpenForReading(const fs::path& path) { return std::fopen(path.c_str(), "rb"); }

bool FlushBeforeRename(std::FILE* file) { return std::fflush(file) == 0; }

std::optional<std::chrono::system_clock::time_point> FileModifiedTime(const fs::path& path) {
  using namespace std::chrono;
  struct stat st {};
  // stat follows links, so a link reports its target's time; st_mtim carries the nanoseconds.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
}

bool SetFileTimes(const fs::path& path, std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(when.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(ns / 1000000000);
  times[0].tv_nsec = static_cast<long>(ns % 1000000000);
  // Division truncates toward zero, so a time before 1970 needs a borrow: -1.5 s gives -1 s and
  // -500000000 ns, corrected to -2 s and 500000000 ns.
  if (times[0].tv_nsec < 0) {
    times[0].tv_nsec += 1000000000;
    times[0].tv_sec -= 1;
  }
  times[1] = times[0];
  // Entry 0 is the access time and entry 1 the modification time; flags 0 follow a link to its
  // target.
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

void CopyFileReplacing(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::optional<fs::path> ExecutableFolder() {
#ifdef __linux__
  std::error_code ec;
  // Linux names the running binary through this link; other systems, or a failed read, give
  // nothing.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
#endif
  return std::nullopt;
}

#endif

}  // namespace airfoldex

#include "file_io.h"

#include <cerrno>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tagwell::io {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;

// How long an open waits for another program's lock on the file before it gives up.
constexpr std::chrono::milliseconds kLockWait{1000};
constexpr std::chrono::milliseconds kLockRetry{10};

#if defined(_WIN32)
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Bytes that are no UTF-8 become U+FFFD rather than an exception.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}
#endif

std::FILE* OpenFile(const std::string& path, const char* mode) {
#if defined(_WIN32)
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

// A new file that must not exist yet; nullptr with errno EEXIST when the name is taken.
std::FILE* CreateNewFile(const fs::path& path) {
#if defined(_WIN32)
  // The C library's "x" mode is not honoured here: the exclusive create is the system's own.
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);
  return f;
#else
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // Held while the copy is being made: the sweep of a later update sees that it is in use.
  (void)flock(fd, LOCK_EX | LOCK_NB);
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
#endif
}

// Removes the copies an update of `target` left when it was killed (".NAME.tagwell-DIGITS"),
// unless an update going on holds them.
void SweepLeftCopies(const fs::path& target) {
  const std::string prefix = "." + Utf8Of(target.filename()) + ".tagwell-";
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8Of(it->path().filename());
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
#if defined(_WIN32)
    DeleteFileW(it->path().c_str());  // refused while an update holds it open
#else
    const int fd = open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(it->path().c_str());
    close(fd);
#endif
  }
}

int SeekTo(std::FILE* f, uint64_t offset) {
#if defined(_WIN32)
  return _fseeki64(f, static_cast<long long>(offset), SEEK_SET);
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

int SyncToDisk(std::FILE* f) {
#if defined(_WIN32)
  return _commit(_fileno(f));
#else
  return fsync(fileno(f));
#endif
}

// A lock on the whole file, shared for reading or exclusive for writing, held until the file is
// closed. Other programs that lock the file the same way wait for each other; one that still holds
// it after the bounded wait makes the open fail. Windows enforces the lock on every reader and
// writer, not only on those that lock too.
void LockOrClose(std::FILE* f, bool exclusive, ErrorSource source, const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
#if defined(_WIN32)
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  for (;;) {
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole)) return;
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
      std::fclose(f);
      // Held by another program: reported as the host reports a locked file.
      RaiseFileError(source, error == ERROR_LOCK_VIOLATION ? EBUSY : EACCES, path);
    }
    std::this_thread::sleep_for(kLockRetry);
  }
#else
  for (;;) {
    if (flock(fileno(f), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EINTR) continue;
    if ((error != EWOULDBLOCK && error != EAGAIN) || std::chrono::steady_clock::now() >= deadline) {
      std::fclose(f);
      // Held by another program: reported as the host reports a locked file.
      RaiseFileError(source, error == EWOULDBLOCK || error == EAGAIN ? EBUSY : error, path);
    }
    std::this_thread::sleep_for(kLockRetry);
  }
#endif
}

// The owner and group of `from` given to `to`, where the system lets this process do so.
void CopyOwnership(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(_WIN32)
  (void)from;
  (void)to;
#else
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return;
  if (::chown(to.c_str(), st.st_uid, st.st_gid) != 0) {
    // Not permitted to give the file away: the group alone may still be allowed.
    [[maybe_unused]] const int ignored = ::chown(to.c_str(), static_cast<uid_t>(-1), st.st_gid);
  }
#endif
}

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) {
#if defined(_WIN32)
  return fs::path(Wide(utf8));
#else
  return fs::path(utf8);
#endif
}

std::string Utf8Of(const std::filesystem::path& path) {
#if defined(_WIN32)
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
#else
  return path.string();
#endif
}

// Only a regular file is opened: a folder is refused, and opening a named pipe would wait for a
// writer that may never come.
void RefuseWhatIsNotAFile(const std::string& path, ErrorSource source) {
  std::error_code ec;
  const auto status = fs::status(PathOf(path), ec);
  if (ec || !fs::exists(status) || fs::is_regular_file(status)) return;  // missing: fopen says so
  if (fs::is_directory(status)) RaiseFileError(source, EISDIR, path);
  Raise(source, kErrPathFileAccess, "Path/File access error: " + path + " is not a regular file");
}

File File::OpenRead(const std::string& path, ErrorSource source) {
  RefuseWhatIsNotAFile(path, source);
  errno = 0;
  std::FILE* f = path.empty() ? nullptr : OpenFile(path, "rb");
  if (!f) RaiseFileError(source, path.empty() ? ENOENT : errno, path);
  LockOrClose(f, false, source, path);
  return File(f, path, source);
}

File File::OpenReadWrite(const std::string& path, ErrorSource source) {
  RefuseWhatIsNotAFile(path, source);
  errno = 0;
  std::FILE* f = path.empty() ? nullptr : OpenFile(path, "r+b");
  if (!f) RaiseFileError(source, path.empty() ? ENOENT : errno, path);
  LockOrClose(f, true, source, path);
  return File(f, path, source);
}

File::File(File&& other) noexcept : f_(other.f_), path_(std::move(other.path_)), source_(other.source_) {
  other.f_ = nullptr;
}

File::~File() {
  if (f_) std::fclose(f_);
}

void File::Fail(int errnoValue) { RaiseFileError(source_, errnoValue ? errnoValue : EIO, path_); }

void File::Seek(uint64_t offset) {
  if (SeekTo(f_, offset) != 0) Fail(errno);
}

uint64_t File::Size() {
#if defined(_WIN32)
  if (_fseeki64(f_, 0, SEEK_END) != 0) Fail(errno);
  const long long end = _ftelli64(f_);
#else
  if (fseeko(f_, 0, SEEK_END) != 0) Fail(errno);
  const off_t end = ftello(f_);
#endif
  if (end < 0) Fail(errno);
  return static_cast<uint64_t>(end);
}

std::string File::ReadAt(uint64_t offset, std::size_t n) {
  Seek(offset);
  std::string out(n, '\0');
  const std::size_t got = std::fread(out.data(), 1, n, f_);
  if (got < n && std::ferror(f_)) Fail(errno);
  out.resize(got);
  return out;
}

void File::WriteAt(uint64_t offset, std::string_view bytes) {
  Seek(offset);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) Fail(errno);
}

void File::Close() {
  std::FILE* f = f_;
  f_ = nullptr;
  errno = 0;
  const bool flushed = std::fflush(f) == 0;
  const int flushErrno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!flushed) Fail(flushErrno);
  if (!closed) Fail(errno);
}

void ReplaceHead(File& source, std::string_view head, uint64_t keepFrom, const BeforeReplace& beforeReplace) {
  // A symbolic link keeps pointing at the file it named: the file behind it is replaced.
  std::error_code ec;
  fs::path target = PathOf(source.path());
  if (fs::is_symlink(target, ec)) target = fs::canonical(target, ec);
  if (ec) RaiseFileError(ErrorSource::kID3v2, ec.value(), source.path());

  SweepLeftCopies(target);
  std::random_device random;
  fs::path temporary;
  std::FILE* out = nullptr;
  for (int attempt = 0; attempt < 100 && !out; ++attempt) {
    temporary = target;
    temporary.replace_filename(
        PathOf("." + Utf8Of(target.filename()) + ".tagwell-" + std::to_string(random())));
    errno = 0;
    out = CreateNewFile(temporary);  // fails when the name exists
    if (!out && errno != EEXIST) RaiseFileError(ErrorSource::kID3v2, errno, Utf8Of(target));
  }
  if (!out) RaiseFileError(ErrorSource::kID3v2, EEXIST, Utf8Of(target));

  try {
    auto put = [&](std::string_view bytes) {
      errno = 0;
      if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        RaiseFileError(ErrorSource::kID3v2, errno, Utf8Of(target));
      }
    };
    put(head);
    const uint64_t size = source.Size();
    for (uint64_t at = keepFrom; at < size;) {
      const std::string block = source.ReadAt(at, kCopyBlock);
      if (block.empty()) RaiseFileError(ErrorSource::kID3v2, EIO, source.path());
      put(block);
      at += block.size();
    }
    errno = 0;
    if (std::fflush(out) != 0 || SyncToDisk(out) != 0)
      RaiseFileError(ErrorSource::kID3v2, errno, Utf8Of(target));
    std::FILE* finished = out;
    out = nullptr;
    if (std::fclose(finished) != 0) RaiseFileError(ErrorSource::kID3v2, errno, Utf8Of(target));
#if defined(_WIN32)
    source.Close();  // an open file cannot be renamed over here
#endif

    // Owner and group first: giving a file away may clear its set-id bits, which the permissions
    // then restore.
    CopyOwnership(target, temporary);
    const fs::file_status original = fs::status(target, ec);
    if (ec) RaiseFileError(ErrorSource::kID3v2, ec.value(), Utf8Of(target));
    fs::permissions(temporary, original.permissions(), ec);
    if (ec) RaiseFileError(ErrorSource::kID3v2, ec.value(), Utf8Of(target));  // the person's file
    if (beforeReplace) beforeReplace(temporary);
    fs::rename(temporary, target, ec);
    if (ec) RaiseFileError(ErrorSource::kID3v2, ec.value(), Utf8Of(target));
#if !defined(_WIN32)
    source.Close();  // the original, and its lock, held until the copy has taken its place
#endif
  } catch (...) {
    if (out) std::fclose(out);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
}

}  // namespace tagwell::io

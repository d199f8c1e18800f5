#include "riff/source_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "model/platform.h"
#include "riff/bytes.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define AIRFOLDEX_POSIX_READS 1
#endif

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The readers search the first 72 KiB (fmt and data near the start, cart, LIST and DISP in the
// first 8 KiB) and the last 128 KiB (cart, LIST and DISP near the end, the AIR trailer's windows up
// to 120 KiB back) of a file: each window is read once, in one read.
constexpr uint64_t kHeadWindow = 80 * 1024;
constexpr uint64_t kTailWindow = 128 * 1024;

}  // namespace

SourceFile::SourceFile(const fs::path& path) : path_(path) {
#ifdef AIRFOLDEX_POSIX_READS
  // One look at the entry first: opening a FIFO or a device to read could wait forever.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // What was opened is what counts: the name may have changed hands since the look.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
  size_ = static_cast<uint64_t>(st.st_size);
  modified_ = st.st_mtim;
  device_ = static_cast<uint64_t>(st.st_dev);
  inode_ = static_cast<uint64_t>(st.st_ino);
#else
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return;
  const auto size = fs::file_size(path, ec);
  if (ec) return;
  in_.open(path, std::ios::binary);
  if (!in_) return;
  size_ = size;
#endif
  tail_.start = size_;
  open_ = true;
}

SourceFile::SourceFile(InMemory, std::string bytes, fs::path name)
    : path_(std::move(name)), size_(bytes.size()), open_(true), inMemory_(true), memory_(std::move(bytes)) {
  tail_.start = size_;
}

bool SourceFile::IsSameFile(const fs::path& other) const {
  if (!open_ || inMemory_) return false;
#ifdef AIRFOLDEX_POSIX_READS
  struct stat st {};
  return ::stat(other.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device_ &&
         static_cast<uint64_t>(st.st_ino) == inode_;
#else
  return SameFile(path_, other);
#endif
}

void SourceFile::AdviseReads() const {
#ifdef AIRFOLDEX_POSIX_READS
  if (!open_ || size_ == 0) return;
  // The reading itself happens in the system, while this program goes on with the files before:
  // the bytes then come from memory when the readers look.
  if (size_ <= kHeadWindow + kTailWindow) {
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_WILLNEED);
  } else {
    ::posix_fadvise(fd_, 0, static_cast<off_t>(kHeadWindow), POSIX_FADV_WILLNEED);
    ::posix_fadvise(fd_, static_cast<off_t>(size_ - kTailWindow), static_cast<off_t>(kTailWindow),
                    POSIX_FADV_WILLNEED);
  }
#endif
}

bool SourceFile::Unchanged() const {
  if (!open_) return false;
  if (inMemory_) return true;
#ifdef AIRFOLDEX_POSIX_READS
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device_ &&
         static_cast<uint64_t>(st.st_ino) == inode_ && static_cast<uint64_t>(st.st_size) == size_ &&
         st.st_mtim.tv_sec == modified_.tv_sec && st.st_mtim.tv_nsec == modified_.tv_nsec;
#else
  return false;  // no identity to compare: read again
#endif
}

SourceFile::~SourceFile() {
#ifdef AIRFOLDEX_POSIX_READS
  if (fd_ >= 0) ::close(fd_);
#endif
}

std::size_t SourceFile::ReadInto(uint64_t offset, char* buffer, std::size_t n) const {
  if (!open_ || offset >= size_) return 0;
  const auto count = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - offset));
  if (inMemory_) {
    std::copy_n(memory_.data() + offset, count, buffer);
    return count;
  }
#ifdef AIRFOLDEX_POSIX_READS
  std::size_t got = 0;
  while (got < count) {
    const ssize_t r = ::pread(fd_, buffer + got, count - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
#else
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  in_.read(buffer, static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0));
#endif
}

std::string SourceFile::ReadFromDisk(uint64_t offset, uint64_t n) const {
  if (!open_ || offset >= size_) return {};
  std::string out(static_cast<std::size_t>(std::min(n, size_ - offset)), '\0');
  out.resize(ReadInto(offset, out.data(), out.size()));
  return out;
}

bool SourceFile::Extend(Window& window, uint64_t bytes) const {
  if (window.size >= bytes) return true;
  // A window is read once, whole (it is never grown after), straight into its own memory.
  auto data = std::unique_ptr<char[]>(new char[static_cast<std::size_t>(bytes)]);
  std::copy_n(window.data.get(), window.size, data.get());
  const std::size_t want = static_cast<std::size_t>(bytes) - window.size;
  if (ReadInto(window.start + window.size, data.get() + window.size, want) != want) return false;
  window.data = std::move(data);
  window.size = static_cast<std::size_t>(bytes);
  return true;
}

const SourceFile::Window* SourceFile::Cached(uint64_t offset, uint64_t n) const {
  const auto holds = [&](const Window& w) { return w.Holds(offset, n); };
  // A file no larger than the two windows is read whole, once: every reader's look is then in
  // memory, the bytes between the windows too.
  if (size_ <= kHeadWindow + kTailWindow) {
    if (head_.size < size_ && !Extend(head_, size_)) return nullptr;
    return holds(head_) ? &head_ : nullptr;
  }
  // A larger one: its head and its tail, each in one read the first time a reader looks there.
  const uint64_t end = offset + n;
  if (end <= kHeadWindow) {
    if (head_.size < kHeadWindow && !Extend(head_, kHeadWindow)) return nullptr;
    if (holds(head_)) return &head_;
  }
  const uint64_t tailLimit = size_ - kTailWindow;
  if (offset >= tailLimit) {
    if (tail_.size == 0) {
      tail_.start = tailLimit;
      if (!Extend(tail_, kTailWindow)) {
        tail_.start = size_;
        return nullptr;
      }
    }
    if (holds(tail_)) return &tail_;
  }
  return nullptr;
}

std::string SourceFile::Read(uint64_t offset, uint64_t n) const {
  if (!open_ || offset >= size_) return {};
  const uint64_t count = std::min(n, size_ - offset);
  if (const Window* w = Cached(offset, count)) {
    return std::string(
        w->bytes().substr(static_cast<std::size_t>(offset - w->start), static_cast<std::size_t>(count)));
  }
  return ReadFromDisk(offset, count);
}

std::string_view SourceFile::View(uint64_t offset, uint64_t n, std::string& keep) const {
  if (!open_ || offset >= size_) return {};
  const uint64_t count = std::min(n, size_ - offset);
  if (inMemory_)
    return std::string_view(memory_).substr(static_cast<std::size_t>(offset),
                                            static_cast<std::size_t>(count));
  if (const Window* w = Cached(offset, count)) {
    return w->bytes().substr(static_cast<std::size_t>(offset - w->start), static_cast<std::size_t>(count));
  }
  keep = ReadFromDisk(offset, count);
  return keep;
}

std::optional<std::string_view> SourceFile::Held(uint64_t offset, uint64_t n) const {
  if (!open_ || offset > size_ || n > size_ - offset) return std::nullopt;
  if (inMemory_) {
    return std::string_view(memory_).substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
  }
  for (const Window* w : {&head_, &tail_}) {
    if (w->size != 0 && w->Holds(offset, n)) {
      return w->bytes().substr(static_cast<std::size_t>(offset - w->start), static_cast<std::size_t>(n));
    }
  }
  return std::nullopt;
}

std::string SourceFile::ReadZeroFilled(uint64_t offset, uint64_t n) const {
  std::string out = Read(offset, n);
  out.resize(static_cast<std::size_t>(n), '\0');
  return out;
}

uint32_t SourceFile::Le32At(uint64_t offset) const { return bytes::le32(ReadZeroFilled(offset, 4).data()); }

}  // namespace airfoldex

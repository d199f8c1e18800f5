#pragma once

// A source file opened once, for reading only, and shared by every reader of the file and by the
// copy of its audio. Reads past its end give short results, never errors. The first and the last bytes, where
// the readers look for their chunks, are read once each (a small file whole, once) and kept in memory, so the
// searches of the chunk units cost no further reads of the disk.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace airfoldex {

class SourceFile {
 public:
  explicit SourceFile(const std::filesystem::path& path);
  // Bytes held in memory, read as a file of that content (the readers' tests need no disk).
  struct InMemory {};
  SourceFile(InMemory, std::string bytes, std::filesystem::path name = "memory");
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // False when the file does not exist or cannot be read.
  bool open() const { return open_; }
  uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

  // Whether `other` names this very file (under another name, through a link, spelled otherwise).
  bool IsSameFile(const std::filesystem::path& other) const;
  // Asks the system to read from the disk now, without waiting for it, what the readers will look
  // at: a small file whole, a large one's first and last bytes. For a source opened a few files
  // before the job comes to it; nothing where the system has no such request.
  void AdviseReads() const;
  // Whether the name still leads to this file as it was opened (the same file, size and time):
  // what was read ahead of the job is only used then.
  bool Unchanged() const;
#if defined(__unix__) || defined(__APPLE__)
  // For the audio copy, which reads the same opened file: the descriptor and the modification
  // time as the file was opened.
  int descriptor() const { return fd_; }
  const std::timespec& modified() const { return modified_; }
#endif

  // Up to n bytes from offset; fewer at the end of the file, none past it or after a read error.
  std::string Read(uint64_t offset, uint64_t n) const;
  // The same bytes without a copy where the kept windows hold them (the view is good as long as
  // this file: a window is read once and never moves); else read into `keep`, which it then shows.
  // For the searches that look through many kilobytes of every file.
  std::string_view View(uint64_t offset, uint64_t n, std::string& keep) const;
  // The n bytes from offset when memory already holds all of them (a kept window, the bytes of an
  // in-memory file); nothing is read for it. For the audio copy: a small file's audio was read
  // once for the searches and is written from there.
  std::optional<std::string_view> Held(uint64_t offset, uint64_t n) const;
  // Exactly n bytes from offset, zero-filled past the end.
  std::string ReadZeroFilled(uint64_t offset, uint64_t n) const;
  uint32_t Le32At(uint64_t offset) const;
  // Up to n bytes from offset straight into `buffer`, past the kept windows: for reading a file
  // through from start to end. Returns how many were read; 0 at the end or after a read error.
  std::size_t ReadInto(uint64_t offset, char* buffer, std::size_t n) const;

 private:
  // Bytes of the file from `start`, read once (not zero-filled first: a small file is read whole,
  // and each of its bytes is written once, by the read).
  struct Window {
    uint64_t start = 0;
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view bytes() const { return {data.get(), size}; }
    bool Holds(uint64_t offset, uint64_t n) const {
      return offset >= start && offset - start <= size && n <= size - (offset - start);
    }
  };
  std::string ReadFromDisk(uint64_t offset, uint64_t n) const;
  // Reads the window on to `bytes` bytes from its start; false (and the window as it was) when the
  // file does not hold them.
  bool Extend(Window& window, uint64_t bytes) const;
  // The cached window that holds all of [offset, offset + n), loading it on first use.
  const Window* Cached(uint64_t offset, uint64_t n) const;

  std::filesystem::path path_;
#if defined(__unix__) || defined(__APPLE__)
  int fd_ = -1;
  std::timespec modified_{};
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
#else
  mutable std::ifstream in_;
#endif
  uint64_t size_ = 0;
  bool open_ = false;
  bool inMemory_ = false;
  std::string memory_;
  mutable Window head_;
  mutable Window tail_;
};

}  // namespace airfoldex

#pragma once

// A source file opened once, for reading only, and shared by every reader of the file. Reads
// past its end give short results, never errors. The first and the last bytes, where the readers
// look for their chunks, are kept in memory after the first read there, so the searches of the
// chunk units cost no further reads of the disk.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace airfoldex {

class SourceFile {
 public:
  explicit SourceFile(const std::filesystem::path& path);
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // False when the file does not exist or cannot be read.
  bool open() const { return open_; }
  uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

  // Up to n bytes from offset; fewer at the end of the file, none past it or after a read error.
  std::string Read(uint64_t offset, uint64_t n) const;
  // Exactly n bytes from offset, zero-filled past the end.
  std::string ReadZeroFilled(uint64_t offset, uint64_t n) const;
  uint32_t Le32At(uint64_t offset) const;

 private:
  struct Window {
    uint64_t start = 0;
    std::string bytes;
    bool loaded = false;
  };
  std::string ReadFromDisk(uint64_t offset, uint64_t n) const;
  // The cached window that holds all of [offset, offset + n), loading it on first use.
  const Window* Cached(uint64_t offset, uint64_t n) const;

  std::filesystem::path path_;
  mutable std::ifstream in_;
  uint64_t size_ = 0;
  bool open_ = false;
  mutable Window head_;
  mutable Window tail_;
};

}  // namespace airfoldex

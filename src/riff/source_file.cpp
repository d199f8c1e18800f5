#include "riff/source_file.h"

#include <algorithm>
#include <system_error>

#include "riff/bytes.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The readers search the first 72 KiB (fmt and data near the start, cart, LIST and DISP in the
// first 8 KiB) and the last 48 KiB (cart, LIST and DISP near the end) of a file.
constexpr uint64_t kHeadWindow = 80 * 1024;
constexpr uint64_t kTailWindow = 48 * 1024;

}  // namespace

SourceFile::SourceFile(const fs::path& path) : path_(path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return;
  const auto size = fs::file_size(path, ec);
  if (ec) return;
  in_.open(path, std::ios::binary);
  if (!in_) return;
  size_ = size;
  open_ = true;
}

std::string SourceFile::ReadFromDisk(uint64_t offset, uint64_t n) const {
  if (!open_ || offset >= size_) return {};
  const uint64_t count = std::min(n, size_ - offset);
  std::string out(static_cast<std::size_t>(count), '\0');
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  in_.read(out.data(), static_cast<std::streamsize>(count));
  out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
  return out;
}

const SourceFile::Window* SourceFile::Cached(uint64_t offset, uint64_t n) const {
  const auto holds = [&](const Window& w) {
    return offset >= w.start && offset - w.start <= w.bytes.size() &&
           n <= w.bytes.size() - (offset - w.start);
  };
  const uint64_t end = offset + std::min(n, size_ - std::min(offset, size_));
  if (end <= kHeadWindow) {
    if (!head_.loaded) {
      head_.bytes = ReadFromDisk(0, kHeadWindow);
      head_.loaded = true;
    }
    if (holds(head_)) return &head_;
  }
  const uint64_t tailStart = size_ > kTailWindow ? size_ - kTailWindow : 0;
  if (offset >= tailStart) {
    if (!tail_.loaded) {
      tail_.start = tailStart;
      tail_.bytes = ReadFromDisk(tailStart, kTailWindow);
      tail_.loaded = true;
    }
    if (holds(tail_)) return &tail_;
  }
  return nullptr;
}

std::string SourceFile::Read(uint64_t offset, uint64_t n) const {
  if (!open_ || offset >= size_) return {};
  const uint64_t count = std::min(n, size_ - offset);
  if (const Window* w = Cached(offset, count)) {
    return w->bytes.substr(static_cast<std::size_t>(offset - w->start), static_cast<std::size_t>(count));
  }
  return ReadFromDisk(offset, count);
}

std::string SourceFile::ReadZeroFilled(uint64_t offset, uint64_t n) const {
  std::string out = Read(offset, n);
  out.resize(static_cast<std::size_t>(n), '\0');
  return out;
}

uint32_t SourceFile::Le32At(uint64_t offset) const { return bytes::le32(ReadZeroFilled(offset, 4).data()); }

}  // namespace airfoldex

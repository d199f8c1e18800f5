/*
 * Writes bytes to a newly created temporary file beside the destination and, on Commit, renames it
 * over the destination; the destructor removes a temporary that was created but never committed.
 * The constructor tries up to 16 names from TemporaryPathFor, and any failure goes into error_,
 * which ok() and Commit check.
 */
#include "riff/staged_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>

#include "model/platform.h"

namespace airfoldex {

namespace fs = std::filesystem;

fs::path TemporaryPathFor(const fs::path& destination, int attempt) {
  // Sixteen hex digits from the clock and the name; a name already taken is refused by the
  // exclusive create and the next attempt draws again.
  uint64_t v = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (std::hash<std::string>{}(destination.string()) * 31) ^ static_cast<uint64_t>(attempt);
  // splitmix64's finaliser spreads neighbouring clock readings over all the digits.
  v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
  v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
  v ^= v >> 31;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  const fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  // The name is always 25 characters (".afx-", 16 digits, ".tmp"), the exact pattern
  // RemoveStaleTemporaries accepts.
  return folder / (std::string(".afx-") + buf + ".tmp");
}

StagedFile::StagedFile(fs::path destination, std::string_view bytes) : destination_(std::move(destination)) {
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    temporary_ = TemporaryPathFor(destination_, attempt);
    f = CreateNewFile(temporary_);
  }
  const auto failed = [&](const char* what) {
    error_ = std::string(what) + " " + PathUtf8(destination_) + ": " +
             (errno ? std::strerror(errno) : "unknown error");
  };
  if (!f) {
    failed("cannot create a file for");
    return;
  }
  created_ = true;
  // Cleared so that a failure which sets no errno reports "unknown error" instead of an older
  // value.
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && FlushBeforeRename(f);
  // fclose runs even after a failed write, so the handle is always closed.
  if (std::fclose(f) != 0 || !written) failed("cannot write");
}

StagedFile::~StagedFile() {
  if (created_ && !committed_) {
    std::error_code ec;
    fs::remove(temporary_, ec);
  }
}

bool StagedFile::Commit() {
  if (!ok()) return false;
  std::error_code ec;
  fs::rename(temporary_, destination_, ec);
  if (ec) {
    error_ = "cannot rename into " + PathUtf8(destination_) + ": " + ec.message();
    return false;
  }
  // Set only after a successful rename, so a failed rename still leaves the temporary for the
  // destructor to remove.
  committed_ = true;
  return true;
}

}  // namespace airfoldex

#pragma once

// A file written under a temporary name in the folder it belongs to (".afx-<16 hex digits>.tmp",
// the name a later run's clean-up knows) and renamed into place only when committed; removed
// when it is not. The sidecars use it to appear only beside audio that was written.

#include <filesystem>
#include <string>
#include <string_view>

namespace airfoldex {

// A temporary name in the folder of `destination`; `attempt` varies it when a name is taken.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& destination, int attempt);

class StagedFile {
 public:
  // Writes `bytes` under a temporary name beside `destination`, flushed to the file system.
  StagedFile(std::filesystem::path destination, std::string_view bytes);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool ok() const { return error_.empty(); }
  // What went wrong, with the system's words; empty when written.
  const std::string& error() const { return error_; }
  // Renames the file into place, replacing a file of that name. False (with error()) on failure.
  bool Commit();

 private:
  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  std::string error_;
  bool created_ = false;
  bool committed_ = false;
};

}  // namespace airfoldex

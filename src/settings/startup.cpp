#include "settings/startup.h"

#include <system_error>

#include "model/platform.h"

namespace airfoldex {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
  if (auto folder = ExecutableFolder()) return *folder;
  std::error_code ec;
  return fs::current_path(ec);
}

void PrepareDataFolder(const fs::path& dataFolder, const fs::path& programFolder) {
  std::error_code ec;
  if (fs::exists(dataFolder, ec)) return;
  fs::create_directories(dataFolder, ec);
  if (ec) return;
  fs::copy_file(programFolder / kSettingsFileName, dataFolder / kSettingsFileName, ec);
}

}  // namespace airfoldex

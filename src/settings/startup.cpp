/*
 * Finds the program folder and the files shipped with it. On a first start it also creates the
 * data folder and seeds it with the settings template. Every filesystem call takes an error_code,
 * so failures give empty paths or are skipped rather than thrown.
 */
#include "settings/startup.h"

#include <system_error>

#include "model/platform.h"

namespace airfoldex {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
  // When the executable's folder is unknown, the working directory stands in; if that also fails,
  // the result is an empty path.
  if (auto folder = ExecutableFolder()) return *folder;
  std::error_code ec;
  return fs::current_path(ec);
}

fs::path ShippedFile(const fs::path& programFolder, std::string_view name) {
  const fs::path beside = programFolder / name;
  const fs::path shared = programFolder.parent_path() / "share" / "airfoldex" / name;
  std::error_code ec;
  // The copy beside the program is checked first, so it wins over an installed share copy when
  // both exist.
  for (const fs::path& candidate : {beside, shared}) {
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return beside;
}

void PrepareDataFolder(const fs::path& dataFolder, const fs::path& programFolder) {
  std::error_code ec;
  // An existing folder means this is not the first start, so the template is never copied over the
  // settings already there.
  if (fs::exists(dataFolder, ec)) return;
  fs::create_directories(dataFolder, ec);
  if (ec) return;
  fs::copy_file(ShippedFile(programFolder, kSettingsFileName), dataFolder / kSettingsFileName, ec);
}

}  // namespace airfoldex

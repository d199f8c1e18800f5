/*
 * Finds the script file of an unattended run and routes setting reads and writes among the
 * settings file, the script file and the source folder's MACRO.txt. Reads go through one IniReader
 * that keeps the file it read last. Each write first makes that reader forget, so the next read
 * sees the new value even when the file's size and time did not change.
 */
#include "settings/settings_files.h"

#include <algorithm>
#include <vector>

#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "settings/ini_file.h"

namespace airfoldex {

namespace fs = std::filesystem;

ScriptFileLookup FindScriptFile(const fs::path& dataFolder, const std::string& name) {
  ScriptFileLookup out;
  const std::string file = name + ".txt";
  if (TrimBlanks(name).empty() || name.find_first_of("/\\:") != std::string::npos || name == "." ||
      name == ".." || fs::path(name).is_absolute()) {
    out.problem = "A script is named by a plain name in the data folder " + PathUtf8(dataFolder) +
                  ", not \"" + name + "\".";
    return out;
  }
  const fs::path path = FindCaseInsensitive(dataFolder, file);
  std::error_code ec;
  // symlink_status counts a link whose target is gone as present, so such a link is reported by
  // IniFileProblem below rather than as a missing script.
  if (!fs::exists(fs::symlink_status(path, ec))) {
    std::vector<std::string> scripts;
    // The list holds the regular .txt files of the folder, named without the extension and sorted.
    for (const auto& entry : fs::directory_iterator(dataFolder, ec)) {
      const std::string n = PathUtf8(entry.path().filename());
      if (EndsWithNoCase(n, ".txt") && entry.is_regular_file(ec))
        scripts.push_back(n.substr(0, n.size() - 4));
    }
    std::sort(scripts.begin(), scripts.end());
    out.problem = "No script " + file + " in " + PathUtf8(dataFolder) +
                  "; scripts there: " + (scripts.empty() ? std::string("none") : JoinTexts(scripts, ", ")) +
                  ".";
    return out;
  }
  if (const std::string problem = IniFileProblem(path); !problem.empty()) {
    out.problem = "The script " + PathUtf8(path) + " is " + problem + ".";
    return out;
  }
  out.path = path;
  return out;
}

void SettingsFiles::UseScript(const fs::path& dataFolder, const std::string& name) {
  scriptFile_ = FindCaseInsensitive(dataFolder, name + ".txt");
  writesToScript_ = name.find(".txt") == std::string::npos;
}

std::string SettingsFiles::Read(std::string_view section, std::string_view key, std::string_view defaultValue,
                                SettingsFile file) {
  fs::path path = settingsFile_;
  if (file == SettingsFile::Macro) path = FindCaseInsensitive(macroFolder_, "MACRO.txt");
  // Once a script file is set, it takes every read, macro reads included.
  if (!scriptFile_.empty()) path = scriptFile_;
  const auto value = reader_.Read(path, section, key);
  return value && !value->empty() ? *value : std::string(defaultValue);
}

void SettingsFiles::Write(std::string_view section, std::string_view key, std::string_view value) {
  // In read-only mode only the one kept key passes, and never when that key is empty.
  if (readOnly_ && !(section == writableSection_ && key == writableKey_ && !key.empty())) return;
  const fs::path& path = writesToScript_ ? scriptFile_ : settingsFile_;
  reader_.Forget();
  if (!WriteIniValue(path, section, key, value)) {
    std::error_code ec;
    // A failed write to a file that does not exist yet leaves the flag unset.
    if (fs::exists(path, ec)) writeFailedOnExisting_ = true;
  }
}

}  // namespace airfoldex

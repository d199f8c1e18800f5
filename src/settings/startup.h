#pragma once

// Where the program finds its settings at start-up.

#include <filesystem>
#include <string_view>

namespace airfoldex {

inline constexpr const char* kSettingsFileName = "Airfoldex.INI";

// The folder of the running executable.
std::filesystem::path ProgramFolder();

// Where a file the program ships (the settings template, the manual) lies for an executable in
// programFolder: beside it (the build folder, the Windows installation), else in the shared data
// folder of an installation under a prefix (PREFIX/bin and PREFIX/share/airfoldex). The first that
// exists; the one beside the program when neither does.
std::filesystem::path ShippedFile(const std::filesystem::path& programFolder, std::string_view name);

// On first start the data folder does not exist: create it and copy the settings template
// "Airfoldex.INI" (ShippedFile) into it. Errors are ignored: without the template
// every option simply reads as its default.
void PrepareDataFolder(const std::filesystem::path& dataFolder, const std::filesystem::path& programFolder);

}  // namespace airfoldex

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "engine/catalogue.h"

namespace airfoldex::cli {

int RunFormats(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "formats takes no arguments.\n");
    return kExitRefused;
  }
  // The lines on stdout stay as scripts parse them; what this version cannot read or write yet is
  // said on stderr.
  std::string missing;
  for (auto [list, label] : {std::pair{FormatList::From, "FROM"}, std::pair{FormatList::To, "TO"}}) {
    const auto entries = Entries(list);
    std::string names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::printf("%s %zu %d %.*s\n", label, i, entries[i].code, static_cast<int>(entries[i].text.size()),
                  entries[i].text.data());
      if (!entries[i].available)
        names += std::string(names.empty() ? "" : ", ") + "\"" + std::string(entries[i].text) + "\"";
    }
    if (!names.empty()) missing += std::string("  ") + label + " " + names + "\n";
  }
  if (!missing.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "Not available in this version (their files fail with a message that names them):\n%s",
                 missing.c_str());
  }
  return kExitOk;
}

}  // namespace airfoldex::cli

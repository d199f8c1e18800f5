// airfoldex-cli formats: the "Convert From" and "Convert To" lists.

#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "engine/catalogue.h"

namespace airfoldex::cli {

namespace {

// Lists the entries of the "Convert From" and "Convert To" lists in one of three forms chosen by
// the options: plain lines, long lines each followed by an indented description, or a single JSON
// object. RunFormats checks the arguments against kFormats, refuses positional arguments and
// refuses --long together with --json. It then walks kLists, so every FROM entry comes before any
// TO entry. An entry's position is its index within its own list as Entries returns it. In the
// plain form, entries not available in this version are collected and reported on stderr
// afterwards, so the stdout lines keep the shape scripts parse.
constexpr OptionSpec kOptions[] = {
    {"long", 'l', "",
     "add each entry's name, whether this version reads or writes it, and what it reads or writes"},
    {"json", 0, "", "the same as one JSON document"},
};

constexpr CommandSpec kFormats{
    "formats",
    "[--long | --json]",
    "Lists the \"Convert From\" list, then the \"Convert To\" list, one entry per line:\n"
    "FROM|TO <position> <code> <entry text>. Scripts may parse these lines.",
    kOptions,
    "--long prints: FROM|TO <position> <code> <name> <available|not-available> <entry text>,\n"
    "and under it, indented, what a source of that system is read for (FROM) or what a target\n"
    "gets (TO). The name is what convert and inspect take without quotes.",
    "  airfoldex-cli formats --long",
};

// The order of these pairs sets the output order, and PrintJson relies on From coming first to
// leave out the leading comma.
constexpr std::pair<FormatList, const char*> kLists[] = {{FormatList::From, "FROM"}, {FormatList::To, "TO"}};

void PrintJson() {
  std::string j = "{";
  for (const auto& [list, label] : kLists) {
    // Only the "to" array gets a comma in front, giving {"from":[...],"to":[...]}.
    j += std::string(list == FormatList::From ? "" : ",") +
         (list == FormatList::From ? "\"from\":[" : "\"to\":[");
    const auto entries = Entries(list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      // "position" is the index within this list, the same number the plain and long lines print.
      j += (i ? "," : "") + std::string("{\"position\":") + std::to_string(i) +
           ",\"code\":" + std::to_string(e.code) + ",\"name\":" + JsonString(e.name) +
           ",\"text\":" + JsonString(e.text) + ",\"available\":" + JsonBool(e.available) +
           ",\"description\":" + JsonString(e.description) + "}";
    }
    j += "]";
  }
  std::printf("%s}\n", j.c_str());
}

}  // namespace

int RunFormats(const std::vector<std::string>& args) {
  Args parsed;
  // Only kOk goes on; help ends with status 0 and a parse error with the refused status.
  switch (ParseArgs(kFormats, args, parsed)) {
    case ParseResult::kHelp:
      return kExitOk;
    case ParseResult::kError:
      return kExitRefused;
    case ParseResult::kOk:
      break;
  }
  if (!parsed.Positional().empty()) return UsageError(kFormats, "formats takes no arguments.");
  if (parsed.Has("json") && parsed.Has("long")) {
    return UsageError(kFormats, "--long and --json are two forms of one list: choose one.");
  }
  if (parsed.Has("json")) {
    PrintJson();
    return kExitOk;
  }
  const bool longForm = parsed.Has("long");
  // The plain lines stay as scripts parse them; what this version cannot read or write yet is
  // said on stderr, or in its own column with --long.
  std::string missing;
  for (const auto& [list, label] : kLists) {
    const auto entries = Entries(list);
    std::string names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (longForm) {
        // Name and text are printed with an explicit length, so they need not end in a NUL; the
        // name is padded to 16 columns and the availability word to 13.
        std::printf("%-4s %2zu %2d  %-16.*s %-13s %.*s\n", label, i, e.code, static_cast<int>(e.name.size()),
                    e.name.data(), e.available ? "available" : "not-available",
                    static_cast<int>(e.text.size()), e.text.data());
        std::printf("        %.*s\n", static_cast<int>(e.description.size()), e.description.data());
      } else {
        std::printf("%s %zu %d %.*s\n", label, i, e.code, static_cast<int>(e.text.size()), e.text.data());
      }
      // Unavailable entries are named by their quoted text and joined with ", " within one list.
      if (!e.available) names += std::string(names.empty() ? "" : ", ") + "\"" + std::string(e.text) + "\"";
    }
    // One line per list that has any, e.g. two unavailable FROM entries give `  FROM "A", "B"`.
    if (!names.empty()) missing += std::string("  ") + label + " " + names + "\n";
  }
  if (!longForm && !missing.empty()) {
    // Flushing first puts the list ahead of the stderr note when both reach the same terminal.
    std::fflush(stdout);
    std::fprintf(stderr,
                 "Not available in this version (their files fail with a message that names them):\n%s",
                 missing.c_str());
  }
  return kExitOk;
}

}  // namespace airfoldex::cli

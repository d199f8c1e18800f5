/*
 * Parses a command's argument list against its CommandSpec and prints that spec's usage, help and
 * errors. ParseArgs walks the arguments once and looks each option up by long or short name, with
 * -h/--help built into every spec. It fills an Args with the positional arguments and, under each
 * long option name, the values given in order; Value reads the last of them and Values reads all
 * of them. Help, or an unknown or malformed option, ends parsing at once after PrintHelp or
 * UsageError has written its text, so a caller only maps the ParseResult to an exit status.
 */
#include "cli/args.h"

#include <algorithm>

#include "cli/commands.h"

namespace airfoldex::cli {

namespace {

constexpr OptionSpec kHelpOption{"help", 'h', "", "show this help"};

// Help is checked before the spec's own options, so a spec option named "help" could never be
// found.
const OptionSpec* FindLong(const CommandSpec& spec, std::string_view name) {
  if (name == kHelpOption.name) return &kHelpOption;
  for (const auto& o : spec.options) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

const OptionSpec* FindShort(const CommandSpec& spec, char c) {
  if (c == kHelpOption.shortName) return &kHelpOption;
  for (const auto& o : spec.options) {
    if (o.shortName != 0 && o.shortName == c) return &o;
  }
  return nullptr;
}

std::string OptionLabel(const OptionSpec& o) {
  // Labels line up whether or not there is a short name: {"jobs",'j',"N"} gives "-j, --jobs N",
  // and keep-chunks, which has no short name and an optional value, gives "
  // --keep-chunks[=MODE]".
  std::string label = o.shortName ? std::string("-") + o.shortName + ", " : std::string("    ");
  label += "--" + std::string(o.name);
  if (!o.value.empty())
    label += (o.optionalValue ? "[=" + std::string(o.value) + "]" : " " + std::string(o.value));
  return label;
}

}  // namespace

std::optional<std::string> Args::Value(std::string_view name) const {
  const auto it = values_.find(std::string(name));
  // The empty check keeps back() off an empty list; ParseArgs itself stores a name only together
  // with a value.
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

std::vector<std::string> Args::Values(std::string_view name) const {
  const auto it = values_.find(std::string(name));
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

ParseResult ParseArgs(const CommandSpec& spec, const std::vector<std::string>& args, Args& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-", anything not starting with '-', and everything after "--" are positional
    // arguments.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      out.positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionSpec* option = nullptr;
    std::optional<std::string> inlineValue;
    std::string shown = a;
    // A long option splits at its first '=': "--keep-chunks=all" gives the name "keep-chunks" and
    // the inline value "all", and "--fields=" gives an empty inline value.
    if (a[1] == '-') {
      const auto eq = a.find('=');
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      if (eq != std::string::npos) inlineValue = a.substr(eq + 1);
      shown = "--" + name;
      option = FindLong(spec, name);
    } else if (a.size() == 2) {
      option = FindShort(spec, a[1]);
    }
    if (!option) {
      UsageError(spec, "Unknown option \"" + shown + "\".");
      return ParseResult::kError;
    }
    // Comparing pointers works because FindLong and FindShort return the address of kHelpOption
    // itself.
    if (option == &kHelpOption) {
      PrintHelp(spec, stdout);
      return ParseResult::kHelp;
    }
    std::string value;
    if (option->value.empty()) {
      if (inlineValue) {
        UsageError(spec, "Option " + shown + " takes no value.");
        return ParseResult::kError;
      }
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (option->optionalValue) {
      value.clear();
    } else if (i + 1 < args.size()) {
      // A required value takes the next argument even when it starts with '-', so "--separator -q"
      // gives the separator "-q".
      value = args[++i];
    } else {
      UsageError(spec, "Option " + shown + " needs a value (" + std::string(option->value) + ").");
      return ParseResult::kError;
    }
    // A switch is stored with an empty value so that Has sees it; a repeated option appends, which
    // is what Values returns.
    out.values_[std::string(option->name)].push_back(std::move(value));
  }
  return ParseResult::kOk;
}

void PrintUsage(const CommandSpec& spec, std::FILE* to) {
  std::fprintf(to, "Usage: airfoldex-cli %.*s %.*s\nTry 'airfoldex-cli %.*s --help' for more.\n",
               static_cast<int>(spec.name.size()), spec.name.data(), static_cast<int>(spec.synopsis.size()),
               spec.synopsis.data(), static_cast<int>(spec.name.size()), spec.name.data());
}

void PrintHelp(const CommandSpec& spec, std::FILE* to) {
  std::fprintf(to, "Usage: airfoldex-cli %.*s %.*s\n\n%.*s\n", static_cast<int>(spec.name.size()),
               spec.name.data(), static_cast<int>(spec.synopsis.size()), spec.synopsis.data(),
               static_cast<int>(spec.summary.size()), spec.summary.data());
  // The help option is added to a copy so that it is listed last.
  std::vector<OptionSpec> options(spec.options.begin(), spec.options.end());
  options.push_back(kHelpOption);
  std::size_t width = 0;
  // The widest label sets the column, so every help text starts at the same place.
  for (const auto& o : options) width = std::max(width, OptionLabel(o).size());
  std::fprintf(to, "\nOptions:\n");
  for (const auto& o : options) {
    std::fprintf(to, "  %-*s  %.*s\n", static_cast<int>(width), OptionLabel(o).c_str(),
                 static_cast<int>(o.help.size()), o.help.data());
  }
  if (!spec.details.empty()) {
    std::fprintf(to, "\n%.*s\n", static_cast<int>(spec.details.size()), spec.details.data());
  }
  if (!spec.examples.empty()) {
    // Shell commands, each after a "$" prompt (which the manual pages keep as typed lines).
    std::fprintf(to, "\nExamples:\n");
    std::string_view rest = spec.examples;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (!line.empty()) std::fprintf(to, "  $ %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
}

int UsageError(const CommandSpec& spec, const std::string& message) {
  std::fprintf(stderr, "airfoldex-cli %.*s: %s\n", static_cast<int>(spec.name.size()), spec.name.data(),
               message.c_str());
  PrintUsage(spec, stderr);
  // Returning the status lets callers write "return UsageError(...)".
  return kExitRefused;
}

}  // namespace airfoldex::cli

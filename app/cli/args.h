#pragma once

// The command line's options, the way ffprobe, sox, git and rsync take them: "--name value",
// "--name=value", short switches ("-q"), "--" before names that start with a dash, and
// "-h"/"--help" on every command. Each command describes itself once (CommandSpec); its usage,
// its help and its errors come from that description.

#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace airfoldex::cli {

struct OptionSpec {
  std::string_view name;   // long name without "--"
  char shortName = 0;      // 0: none
  std::string_view value;  // what the value is ("DIR"); empty for a switch
  std::string_view help;
  // The value may be left out ("--keep-chunks" as well as "--keep-chunks=all"); given, it follows
  // an "=". Left out, the option's value is empty.
  bool optionalValue = false;
};

struct CommandSpec {
  std::string_view name;      // "convert"
  std::string_view synopsis;  // what follows the command name in the usage line
  std::string_view summary;   // one sentence
  std::span<const OptionSpec> options;
  std::string_view details;   // paragraphs after the options (may be empty)
  std::string_view examples;  // one command per line
};

enum class ParseResult {
  kOk,
  kHelp,   // the help was printed; exit 0
  kError,  // the error and the usage were printed to stderr; exit 2
};

class Args;
ParseResult ParseArgs(const CommandSpec& spec, const std::vector<std::string>& args, Args& out);

class Args {
 public:
  bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
  // The last value given for an option.
  std::optional<std::string> Value(std::string_view name) const;
  // Every value given for an option, in order.
  std::vector<std::string> Values(std::string_view name) const;
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  friend ParseResult ParseArgs(const CommandSpec&, const std::vector<std::string>&, Args&);
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> positional_;
};

// The full help: usage, summary, options, details, examples.
void PrintHelp(const CommandSpec& spec, std::FILE* to);
// The usage line and where the help is, after an error.
void PrintUsage(const CommandSpec& spec, std::FILE* to);
// An error about the request, then the usage; returns the exit status for it (2).
int UsageError(const CommandSpec& spec, const std::string& message);

}  // namespace airfoldex::cli

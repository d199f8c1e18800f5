// The manual names every system of both lists and explains every message box of the program, so
// that neither can drift away from the code.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/catalogue.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = AIRFOLDEX_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A section of the manual: from its "## " heading to the next one.
std::string Section(const std::string& manual, const std::string& heading) {
  const std::size_t at = manual.find("\n## " + heading);
  if (at == std::string::npos) return {};
  const std::size_t end = manual.find("\n## ", at + 1);
  return manual.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Runs of blanks and line breaks as one space: the manual wraps its lines where it likes.
std::string Collapse(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The fixed start of a message's text as a string literal holds it: escapes as the person reads
// them (a line break is a space), up to a placeholder of the window's ("%1").
std::string MessageText(std::string literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '\\' && i + 1 < literal.size()) {
      const char e = literal[++i];
      if (e == 'r' || e == 'n') {
        if (out.empty() || out.back() != ' ') out.push_back(' ');
      } else {
        out.push_back(e);
      }
    } else {
      out.push_back(literal[i]);
    }
  }
  if (const std::size_t placeholder = out.find('%'); placeholder != std::string::npos)
    out.resize(placeholder);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct Message {
  std::string text, where;
};

// Every message box whose text starts with a string literal: the engine's (ShowMessage,
// ShowFileMessage, and the texts it keeps before showing them) and the window's (Ask,
// ShowMessage, a prompt's Message).
std::vector<Message> MessagesInTheCode() {
  static const std::regex kPlain(R"re((?:ShowMessage|ShowFileMessage)\(\s*"[^"]*",\s*"((?:[^"\\]|\\.)*)")re");
  static const std::regex kQt(
      R"re((?:Ask|ShowMessage|Message)\(\s*(?:this,\s*|nullptr,\s*)?QStringLiteral\("[^"]*"\),\s*(?:QStringLiteral\()?\s*"((?:[^"\\]|\\.)*)")re");
  // A message the job keeps before it shows it (a refusal, the text of its outcome).
  static const std::regex kKept(R"re((?:refusal_|outcome\.Message|stopped_)\s*=\s*"((?:[^"\\]|\\.)*)")re");
  std::vector<Message> out;
  for (const char* folder : {"src/engine", "app/gui"}) {
    for (const auto& entry : fs::directory_iterator(kSource / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string code = ReadText(entry.path());
      for (const std::regex* pattern : {&kPlain, &kQt, &kKept}) {
        for (auto it = std::sregex_iterator(code.begin(), code.end(), *pattern); it != std::sregex_iterator();
             ++it) {
          const std::string text = MessageText((*it)[1].str());
          if (!text.empty()) out.push_back({text, entry.path().filename().string()});
        }
      }
    }
  }
  return out;
}

TEST(Manual, EverySystemOfBothListsHasItsParagraph) {
  const std::string manual = ReadText(kSource / "docs" / "manual.md");
  const std::string systems = Section(manual, "What each system reads and writes");
  ASSERT_FALSE(systems.empty()) << "the manual has no section \"What each system reads and writes\"";
  const std::size_t targets = systems.find("\n### Convert To");
  ASSERT_NE(targets, std::string::npos);
  for (const FormatList list : {FormatList::From, FormatList::To}) {
    const std::string part = list == FormatList::From ? systems.substr(0, targets) : systems.substr(targets);
    for (const auto& e : Entries(list)) {
      EXPECT_NE(part.find("\n#### " + std::string(e.text) + "\n"), std::string::npos)
          << (list == FormatList::From ? "FROM " : "TO ") << e.text;
    }
  }
}

TEST(Manual, EveryMessageBoxOfTheProgramIsExplained) {
  const std::string trouble = Collapse(Section(ReadText(kSource / "docs" / "manual.md"), "Troubleshooting"));
  ASSERT_FALSE(trouble.empty()) << "the manual has no troubleshooting section";
  const std::vector<Message> messages = MessagesInTheCode();
  // The scan finds the program's boxes: a broken pattern would find nothing and prove nothing.
  ASSERT_GT(messages.size(), 25u);
  for (const auto& m : messages) {
    EXPECT_NE(trouble.find(Collapse(m.text)), std::string::npos)
        << "\"" << m.text << "\" (" << m.where << ")";
  }
}

}  // namespace
}  // namespace airfoldex

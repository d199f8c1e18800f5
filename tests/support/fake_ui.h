#pragma once

// A user-interface port for tests: records every message box and status text, answers
// questions from a script, and can ask the job to abort at a chosen yield.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/user_interface.h"

namespace airfoldex::test {

struct ShownMessage {
  std::string title;
  std::string text;
  MessageIcon icon;
  MessageButtons buttons;
};

class FakeUi final : public UserInterface {
 public:
  MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                            MessageButtons buttons) override {
    messages.push_back({std::string(title), std::string(text), icon, buttons});
    // Each message takes the next queued answer, so a test queues its answers in the order the
    // questions will come.
    if (!answers.empty()) {
      const auto a = answers.front();
      answers.pop_front();
      return a;
    }
    // With no answer queued, the box is declined: No for YesNo, Cancel for OkCancel, and Ok
    // otherwise.
    return buttons == MessageButtons::YesNo
               ? MessageAnswer::No
               : (buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel : MessageAnswer::Ok);
  }
  void SetStatusText(std::string_view text) override { statuses.emplace_back(text); }
  void FileFinished(const FileReport& report) override {
    reports.push_back(report);
    if (onFileFinished) onFileFinished(report);
  }
  void SetFileProgress(int value, int maximum) override {
    // Integer percent: a value of 1 of 3 shows 33, and a maximum of 0 shows 0 rather than dividing
    // by zero.
    filePercent = maximum > 0 ? value * 100 / maximum : 0;
  }
  void ShowSourceCount(int count) override { sourceCount = count; }
  void SetOverallProgress(int value, int maximum) override {
    overall = value;
    overallMaximum = maximum;
  }
  void YieldToUi() override {
    ++yields;
    // The hook gets the count after it is raised, so the first yield passes 1.
    if (onYield) onYield(yields);
  }
  bool ScheduleTimerEnabled() override { return timerEnabled; }
  void StartScheduleTimer() override {
    timerEnabled = true;
    ++timerStarts;
  }

  void LockInputs(bool locked) override { locks.push_back(locked); }
  void SetConvertCaption(std::string_view caption) override { captions.emplace_back(caption); }
  void ExitProgram() override { ++exits; }
  void ShowCsvFieldRulesDialog(std::array<int16_t, 9>& rules) override {
    ++csvRuleDialogs;
    // When no choice is set, the rules are left as the dialog received them.
    if (csvRulesChosen) rules = *csvRulesChosen;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
  }

  std::vector<ShownMessage> messages;
  std::vector<FileReport> reports;
  std::deque<MessageAnswer> answers;
  std::vector<std::string> statuses;
  // -1 means the overall progress was never set.
  int overall = -1;
  int overallMaximum = 0;
  int sourceCount = -1;
  int yields = 0;
  int filePercent = 0;  // the current file's progress as last shown
  std::function<void(int)> onYield;
  std::function<void(const FileReport&)> onFileFinished;
  std::vector<bool> locks;
  std::vector<std::string> captions;
  int exits = 0;
  int csvRuleDialogs = 0;
  std::optional<std::array<int16_t, 9>> csvRulesChosen;  // what the person sets in that dialog
  bool timerEnabled = true;
  int timerStarts = 0;
};

// A clock fixed at 2026-12-11 15:04:05.
class FixedClock final : public Clock {
 public:
  LocalDateTime Now() override { return now; }
  LocalDateTime now{2026, 12, 11, 15, 4, 5};
};

}  // namespace airfoldex::test

#include <map>
#include <utility>

#include "settings/settings_store.h"

namespace airfoldex::test {

// Settings held in memory, keyed by section and key as written.
class MemorySettings final : public SettingsStore {
 public:
  std::map<std::pair<std::string, std::string>, std::string> values;

 protected:
  // The SettingsFile argument is ignored, so every settings file shares one map.
  std::string Read(std::string_view section, std::string_view key, std::string_view def,
                   SettingsFile) override {
    auto it = values.find({std::string(section), std::string(key)});
    // An empty stored value counts as missing and gives the default.
    return it == values.end() || it->second.empty() ? std::string(def) : it->second;
  }
  void Write(std::string_view section, std::string_view key, std::string_view value) override {
    values[{std::string(section), std::string(key)}] = std::string(value);
  }
};

}  // namespace airfoldex::test

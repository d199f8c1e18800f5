#pragma once

// The settings store shared by the window and a running job: the job writes from its own thread
// (the format positions, the log path) while the person may still change the options that stay
// active during a run. One write at a time, so no update of the file is lost.

#include <mutex>

#include "settings/settings_store.h"

namespace airfoldex::gui {

class LockedStore final : public SettingsStore {
 public:
  explicit LockedStore(SettingsStore& inner) : inner_(inner) {}

 protected:
  std::string Read(std::string_view section, std::string_view key, std::string_view defaultValue,
                   SettingsFile file) override {
    std::lock_guard lock(mutex_);
    return inner_.ReadSetting(section, key, defaultValue, file);
  }
  void Write(std::string_view section, std::string_view key, std::string_view value) override {
    std::lock_guard lock(mutex_);
    inner_.WriteSetting(section, key, value);
  }

 private:
  SettingsStore& inner_;
  std::mutex mutex_;
};

}  // namespace airfoldex::gui

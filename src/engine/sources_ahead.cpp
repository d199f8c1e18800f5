/*
 * Keeps the sources opened ahead in a deque ordered by place; each Take opens further places up to
 * `ahead` beyond the requested one, closes the passed ones and hands over the front entry only
 * when it is that place.
 */
#include "engine/sources_ahead.h"

#include <algorithm>

namespace airfoldex {

SourcesAhead::SourcesAhead(std::size_t count, PathOf pathOf, std::size_t ahead)
    : count_(count), pathOf_(std::move(pathOf)), ahead_(ahead) {}

std::unique_ptr<SourceFile> SourcesAhead::Take(std::size_t place, const std::filesystem::path& source) {
  if (place >= count_) return nullptr;
  next_ = std::max(next_, place);
  // With ahead 2 and place 0, places 0 to 2 are opened; next_ moves past a failed open, so that
  // place is not tried again.
  for (; next_ < count_ && next_ <= place + ahead_; ++next_) {
    const std::filesystem::path path = pathOf_(next_);
    if (path.empty()) continue;
    auto file = std::make_unique<SourceFile>(path);
    if (!file->open()) continue;  // the job opens it when it comes to it, and reports what it finds
    file->AdviseReads();
    open_.emplace_back(next_, std::move(file));
  }
  while (!open_.empty() && open_.front().first < place) open_.pop_front();  // passed: closed
  if (open_.empty() || open_.front().first != place) return nullptr;
  std::unique_ptr<SourceFile> file = std::move(open_.front().second);
  open_.pop_front();
  if (file->path() != source || !file->Unchanged()) return nullptr;
  return file;
}

}  // namespace airfoldex

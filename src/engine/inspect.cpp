#include "engine/inspect.h"

#include "engine/acquisition.h"
#include "engine/job_context.h"
#include "engine/steps.h"
#include "engine/systems.h"
#include "model/paths.h"
#include "model/platform.h"
#include "riff/cart.h"
#include "riff/source_file.h"

namespace airfoldex {

namespace {

// Collects what the chain would show; answers every question with No.
class CollectingUi final : public UserInterface {
 public:
  explicit CollectingUi(std::vector<std::string>& messages) : messages_(messages) {}
  MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon,
                            MessageButtons buttons) override {
    messages_.push_back("[" + std::string(title) + "] " + std::string(text));
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
  }
  void SetStatusText(std::string_view) override {}
  void SetFileProgress(int, int) override {}
  void SetOverallProgress(int, int) override {}
  void YieldToUi() override {}

 private:
  std::vector<std::string>& messages_;
};

// Settings that hold nothing: every read gives its default, writes go nowhere.
class NoSettings final : public SettingsStore {
 protected:
  std::string Read(std::string_view, std::string_view, std::string_view def, SettingsFile) override {
    return std::string(def);
  }
  void Write(std::string_view, std::string_view, std::string_view) override {}
};

}  // namespace

InspectedFile InspectSource(const std::filesystem::path& path, FormatCode fromCode, FormatCode toCode,
                            const std::string& fromText) {
  InspectedFile out;
  out.Path = path;

  JobSettings settings;
  settings.FromCode = fromCode;
  settings.ToCode = toCode;
  settings.FromText = fromText;
  CollectingUi ui(out.Messages);
  NoSettings store;
  SystemClock clock;
  JobContext ctx{settings, out.State, ui, store, clock};

  out.State.BeginFile();
  out.State.File.FileName = PathUtf8(path.filename());
  out.State.File.BaseKey = BaseKeyOf(out.State.File.FileName);
  out.State.File.SourcePath = path;
  out.State.File.DestinationPath = path;
  AcquireSource(ctx);
  // An MP3's record comes from its ID3 tags, as a report shows it (its times come from the decoded
  // audio, which an inspection does not make).
  if (ctx.source().files == SourceFiles::Mp3) ReadMp3ForReport(ctx);
  // The chunk list as the acquisition walked it, in its one reading of the file.
  out.Chunks = out.State.Layout.Chunks;
  out.ChunkListWellFormed = out.State.Layout.ChunkListWellFormed;
  out.Readable = !(out.State.File.FileResultSet && !out.State.File.FileResult);
  return out;
}

std::vector<std::pair<std::string, std::string>> RecordTextFields(const CartRecord& r) {
  std::vector<std::pair<std::string, std::string>> out{{"ChunkId", CleanText(r.ChunkId)}};
  VisitCartFields(r, [&](const CartField& field, const auto& value) {
    if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, int32_t>) {
      if (field.role != CartFieldRole::TimerId) out.emplace_back(field.name, CleanText(value));
    }
  });
  out.emplace_back("TagText", CleanText(r.TagText));
  return out;
}

}  // namespace airfoldex

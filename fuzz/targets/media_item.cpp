// The mediaItem sidecar: its values by nested tags, the record they give a source, and the sidecar
// written back from that record (its texts read back as written).

#include "sidecars/media_item.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/time_text.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);

  const MediaItemValues parsed = ParseMediaItem(text);
  NestedTagValue(text, "<a><b><c>", true);
  MyriadDateTime(text.substr(0, 10), text.substr(std::min<std::size_t>(size, 10), 8));
  for (const auto& c : fuzz::kAudioCases) {
    CartRecord record;
    fuzz::AsJobStep([&] {
      ApplyMediaItemToRecord(parsed, record, c.format);
      MediaItemInputs in;
      in.format = c.format;
      in.fileName = parsed.mediaId + ".wav";
      in.introSeconds = parsed.introSeconds;
      in.segueSeconds = parsed.segueSeconds;
      in.lengthSeconds = parsed.lengthSeconds;
      in.modified = "2026-12-11T19:45:13.00Z";
      std::string sidecar = RenderMediaItem(record, in);
      // The document, without the NUL that keeps its length even.
      if (!sidecar.empty() && sidecar.back() == '\0') sidecar.pop_back();
      FUZZ_CHECK(fuzz::XmlCharacters(sidecar));
      const MediaItemValues back = ParseMediaItem(sidecar);
      FUZZ_CHECK(CleanText(back.title) == CleanText(fuzz::WithoutXmlControls(CleanText(record.Title))));
      FUZZ_CHECK(CleanText(back.artist) == CleanText(fuzz::WithoutXmlControls(CleanText(record.Artist))));
      FUZZ_CHECK(CleanText(back.mediaId) == CleanText(fuzz::WithoutXmlControls(CleanText(record.CutID))));
    });
  }
  return 0;
}

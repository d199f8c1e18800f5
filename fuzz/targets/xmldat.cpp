// The XMLDAT sidecar: its values by tag, the record they give a source, and the sidecar written
// back from that record (well-formed, its texts read back as written).

#include "sidecars/xmldat.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/time_text.h"
#include "sidecars/xml_text.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);

  // The check holds for any input: the parsed ending is either "F" or keeps some text after
  // CleanText.
  const XmldatRecord parsed = ParseXmldat(text);
  FUZZ_CHECK(parsed.Ending == "F" || !CleanText(parsed.Ending).empty());
  HasXmlTag(text, "XMLDAT");
  for (const auto& c : fuzz::kAudioCases) {
    CartRecord record;
    // Each audio case runs the whole apply, render and parse cycle as one job step.
    fuzz::AsJobStep([&] {
      ApplyXmldatToRecord(parsed, record, c.format);
      XmldatWriteInputs in;
      // The destination and sidecar names come from the parsed cart text, whatever bytes it holds.
      in.destinationFileName = parsed.Cart + ".wav";
      in.now = parsed.Modified_Time;
      in.sidecarPath = "/dest/" + parsed.Cart + ".xml";
      const double length = GetTimerSeconds(record, c.format, "AUDe");
      // The last argument is true only for format tag 1, PCM.
      const XmldatTimes times =
          XmldatTimesFor(length, GetTimerSeconds(record, c.format, "INT "),
                         GetTimerSeconds(record, c.format, "SEGs"), c.format.FormatTag == 1);
      in.length = times.length;
      in.intro = times.intro;
      in.crossFade = times.crossFade;
      in.listYear = parsed.Year;
      const std::string sidecar = RenderXmldat(record, in);
      FUZZ_CHECK(fuzz::XmlCharacters(sidecar));
      // Reading the rendered sidecar again must give back the title and artist as CleanText left
      // them, less the control characters XML cannot carry.
      const XmldatRecord back = ParseXmldat(sidecar);
      FUZZ_CHECK(back.Title == fuzz::WithoutXmlControls(CleanText(record.Title)));
      FUZZ_CHECK(back.Artist == fuzz::WithoutXmlControls(CleanText(record.Artist)));
    });
  }
  return 0;
}

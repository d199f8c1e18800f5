// LIST/INFO: the subchunk walk in both reader forms, the searches near the start and the end with
// their DISP chunks, the records the values give (BSI/Simian's fall-backs too) and the chunks built
// back from those records.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/disp.h"
#include "riff/list_info.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

namespace {

void ThroughRecords(const ListInfoValues& values, const DispRecord& disp, const WaveFormat& format,
                    uint64_t audioBytes) {
  ListInfoRecordInputs in;
  in.format = format;
  in.dataSize = static_cast<uint32_t>(std::min<uint64_t>(audioBytes, UINT32_MAX));
  in.fileName = "Caf\xC3\xA9 1.wav";
  Diagnostics diag;
  fuzz::AsJobStep([&] {
    const ListInfoRecord built = BuildCartFromListInfo(values, disp, in, &diag);
    FUZZ_CHECK(fuzz::WholeChunks(BuildListInfoPlayItLive(built.record, in)));
    FUZZ_CHECK(fuzz::WholeChunks(BuildListInfoGeneral(built.record, values, in)));
  });
  fuzz::AsJobStep([&] {
    CartRecord cart;
    SetFixedTextNulPadded(cart.Title, values.Get("ICMT"));
    SetFixedTextNulPadded(cart.UserDef, values.Get("ICMT"));
    SetFixedTextNulPadded(cart.EndDate, values.Get("IKEY"));
    SetFixedTextNulPadded(cart.StartTime, values.Get("BSTM"));
    const SimianListRecord simian = ApplySimianListRules(cart, values, disp, true, true, in, &diag);
    FUZZ_CHECK(fuzz::WholeChunks(BuildListInfoGeneral(simian.record, simian.values, in)));
    FUZZ_CHECK(fuzz::WholeChunks(BuildListInfoPlayItLive(cart, in)));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  Diagnostics diag;

  // The input as the body of a LIST chunk.
  for (const auto form : {ListInfoForm::kAtStart, ListInfoForm::kAtEnd}) {
    const ListInfoValues values = ParseListInfo(bytes, 0, form, {}, &diag);
    SplitUserDef(values.Get("ICMT"));
    DateAsYmdSlashes(values.Get("IKEY"));
    TimeAsHoursMinutes(values.Get("BSTM"));
    ThroughRecords(values, DispRecord{}, fuzz::kAudioCases[0].format, fuzz::kAudioCases[0].audioBytes);
  }

  // The input as a file, read as the job reads it.
  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  WaveFormat format;
  WavLayout layout;
  if (!IdentifyWav(file, format, layout, &diag)) {
    format = fuzz::kAudioCases[0].format;
    layout.AudioBytes = size;
  }
  int yields = 0;
  const ListInfoRead atStart = ReadListInfoAtStart(file, [&yields] { ++yields; }, &diag);
  DispRecord disp;
  if (atStart.found) {
    ReadDispAtStart(file, disp, &diag);
    ThroughRecords(atStart.values, disp, format, layout.AudioBytes);
  }
  const ListInfoRead atEnd = ReadListInfoAtEnd(file, &diag);
  if (atEnd.found) {
    ReadDispAtEnd(file, disp, &diag);
    ThroughRecords(atEnd.values, disp, format, layout.AudioBytes);
  }
  return 0;
}

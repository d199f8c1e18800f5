// LIST/INFO: the subchunk walk in both reader forms, the searches near the start and the end with
// their DISP chunks, the records the values give (BSI/Simian's fall-backs too) and the chunks built
// back from those records.

#include "riff/list_info.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/bytes.h"
#include "riff/default_cart.h"
#include "riff/disp.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

namespace {

// A chunk a builder wrote reads back with the record's artist and title.
void CheckReadsBack(const std::string& built, const CartRecord& record) {
  FUZZ_CHECK(fuzz::WholeChunks(built));
  FUZZ_CHECK(built.substr(0, 4) == "LIST" && built.substr(8, 4) == "INFO");
  const std::size_t size = bytes::le32(built.data() + 4);
  const ListInfoValues back =
      ParseListInfo(std::string_view(built).substr(8, size), 0, ListInfoForm::kAtStart);
  FUZZ_CHECK(back.Get("IART") == CleanText(record.Artist));
  FUZZ_CHECK(back.Get("INAM") == CleanText(record.Title));
}

void ThroughRecords(const ListInfoValues& values, const DispRecord& disp, const WaveFormat& format,
                    uint64_t audioBytes) {
  ListInfoRecordInputs in;
  in.format = format;
  in.dataSize = static_cast<uint32_t>(std::min<uint64_t>(audioBytes, UINT32_MAX));
  in.fileName = "Caf\xC3\xA9 1.wav";
  fuzz::Notes diag;
  // The default record of a file whose LIST/INFO values give its intro and segue.
  DefaultCartInputs defaults;
  defaults.Format = format;
  defaults.DataSize = audioBytes;
  defaults.ListFound = true;
  defaults.Isrf = values.Get("ISRF");
  defaults.Imed = values.Get("IMED");
  CartRecord defaultRecord;
  BuildDefaultCart(defaultRecord, defaults, false);
  fuzz::AsJobStep([&] {
    const ListInfoRecord built = BuildCartFromListInfo(values, disp, in, &diag);
    CheckReadsBack(BuildListInfoPlayItLive(built.record, in), built.record);
    CheckReadsBack(BuildListInfoGeneral(built.record, values, in), built.record);
  });
  fuzz::AsJobStep([&] {
    CartRecord cart;
    SetFixedTextNulPadded(cart.Title, values.Get("ICMT"));
    SetFixedTextNulPadded(cart.UserDef, values.Get("ICMT"));
    SetFixedTextNulPadded(cart.EndDate, values.Get("IKEY"));
    SetFixedTextNulPadded(cart.StartTime, values.Get("BSTM"));
    const SimianListRecord simian = ApplySimianListRules(cart, values, disp, true, true, in, &diag);
    CheckReadsBack(BuildListInfoGeneral(simian.record, simian.values, in), simian.record);
    CheckReadsBack(BuildListInfoPlayItLive(cart, in), cart);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::Notes diag;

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
  const ListInfoRead atStart = ReadListInfoAtStart(
      file, [&yields] { ++yields; }, &diag);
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

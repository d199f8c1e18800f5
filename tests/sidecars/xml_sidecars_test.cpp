// The XML the sidecars read and write: XMLDAT (Zetta), mediaItem (Myriad) and the text helpers.

#include <gtest/gtest.h>

#include <string>

#include "model/time_text.h"
#include "sidecars/media_item.h"
#include "sidecars/xml_text.h"
#include "sidecars/xmldat.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

// The same stereo 16-bit 44100 Hz format: 4 bytes a frame, 176400 a second.
const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

// A record with the standard timers in the first five slots, since the readers below fill timers
// by id.
CartRecord Standard() { return test::RecordWithStandardTimers(); }

// Tags are matched without regard to letter case. A bare "&" or "<" stays as written, as do an
// unknown entity and a reference past Unicode. A tag with attributes does not match. A value
// without its closing tag stops before the next tag.
TEST(XmlText, ValuesAreFoundByTagAndDecodedAndWhatIsWrittenIsEscaped) {
  struct Case {
    const char* text;
    const char* tag;
    const char* value;
  } cases[] = {
      {"<Title>Rock &amp; Roll</Title>", "title", "Rock & Roll"},
      {"<TITLE>Rock & Roll</TITLE>", "Title", "Rock & Roll"},  // a bare "&" as it stands
      {"<title>a < b</title>", "title", "a < b"},              // a bare "<" too
      {"<title>Caf&#233; &#x26; &lt;Co&gt;</title>", "title", "Caf\xE9 & <Co>"},
      {"<title>&quot;Hi&quot; &apos;x&apos; &bogus; &#99999999;</title>", "title",
       "\"Hi\" 'x' &bogus; &#99999999;"},
      {"<title lang=\"en\">With attributes</title>", "title", ""},
      {"<title>No closing tag<next>x</next>", "title", "No closing tag"},
      {"<other>x</other>", "title", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlTagValue(c.text, c.tag), c.value) << c.text;
  }
  // Quotes are escaped only when the second argument is true.
  EXPECT_EQ(EscapeXml("Rock & Roll <live> \"x\""), "Rock &amp; Roll &lt;live&gt; \"x\"");
  EXPECT_EQ(EscapeXml("\"x\"", true), "&quot;x&quot;");
  // A code point above Latin-1 is decoded into its UTF-8 bytes, here three.
  EXPECT_EQ(DecodeXmlEntities("&#xC774;", false), "\xEC\x9D\xB4");
}

// A document holding a control character other than tab, LF and CR (as itself or as a character
// reference) is no XML: a title with a stray control byte made every sidecar of it unreadable.
bool OnlyXmlCharacters(std::string_view doc) {
  // Raw bytes are checked first. The second loop looks for the decimal references "&#0;" to
  // "&#31;", excluding tab, LF and CR.
  for (const char c : doc) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  for (int cp = 0; cp < 0x20; ++cp) {
    if (cp != '\t' && cp != '\n' && cp != '\r' &&
        doc.find("&#" + std::to_string(cp) + ";") != std::string_view::npos)
      return false;
  }
  return true;
}

// Both escapers drop control bytes, including NUL, but keep tab, CR, LF and 0x7F. The ASCII
// escaper also writes "\xE9" as "&#233;". The third text is built with an explicit length so that
// its NUL is kept.
TEST(XmlText, ControlCharactersNeverReachAWrittenDocument) {
  struct Case {
    std::string text, escaped, escapedAscii;
  } cases[] = {
      {"\001Bell\007 & Co\033", "Bell &amp; Co", "Bell &amp; Co"},
      {"Tab\tand\r\nlines", "Tab\tand\r\nlines", "Tab\tand\r\nlines"},
      {std::string("Caf\xE9\0\x0B\x7F", 7), "Caf\xE9\x7F", "Caf&#233;\x7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeXml(c.text), c.escaped);
    EXPECT_EQ(EscapeXmlAscii(c.text), c.escapedAscii);
  }

  CartRecord r = Standard();
  SetFixedTextNulPadded(r.Title, "\001Bell\007 <Title>\033");
  SetFixedTextNulPadded(r.Artist, "Art\x0Bist");
  SetFixedTextNulPadded(r.CutID, "C\0021");
  XmldatWriteInputs x;
  // The destination name carries a control byte as well, since it feeds the written file name
  // field.
  x.destinationFileName = "C\0021.wav";
  x.now = "12/11/2026 7:45:13 PM";
  const std::string xmldat = RenderXmldat(r, x);
  EXPECT_TRUE(OnlyXmlCharacters(xmldat)) << xmldat;
  // Reading the sidecar back gives the title with only its control bytes gone.
  EXPECT_EQ(ParseXmldat(xmldat).Title, "Bell <Title>");
  MediaItemInputs m;
  m.format = kStereo44;
  m.fileName = "C\0021.wav";
  const std::string item = RenderMediaItem(r, m);
  EXPECT_TRUE(OnlyXmlCharacters(std::string_view(item).substr(0, item.find('\0')))) << item;
  EXPECT_EQ(ParseMediaItem(item).artist, "Artist");
}

// Plain numbers are milliseconds. The intro sets INT, the runtime sets the segue, and the length
// sets the end. Without a runtime, the length serves as the segue too. An intro under a second
// counts as none. Part seconds round up: 1500 ms to 2 and 3500 ms to 4. Texts like "00:05" are
// read as minutes and seconds.
TEST(Xmldat, ReadsTheValuesIntoTheRecord) {
  struct Case {
    const char* name;
    std::string text;
    const char* userDef;
    const char* outCue;
    double intro, segue, end;
  } cases[] = {
      {"intro 8 s, runtime 185 s, length 190 s",
       "<XMLDAT><Cart>ID1</Cart><Title>T</Title><Artist>A &amp; B</Artist><Intro_3>8000</Intro_3>"
       "<Length>190000</Length><Runtime>185000</Runtime><Ending>F</Ending>"
       "<Start_Time>01/02/2020 06:00:00</Start_Time><End_Time>12/31/2030 23:59:59</End_Time></XMLDAT>",
       ":08/3:05/F", "F", 8, 185, 190},
      // No runtime: the length stands in; the reader's Ending ("F", the length being over a second
      // past a runtime of 0) goes to OutCue, the notation says cold.
      {"no runtime", "<Length>190000</Length>", ":00/3:10/C", "F", 0, 190, 190},
      {"an intro under a second is none", "<Intro_3>900</Intro_3><Length>5000</Length>", ":00/0:05/C", "F", 0,
       5, 5},
      {"rounded up", "<INTRO_3>1500</INTRO_3><LENGTH>5000</LENGTH><RUNTIME>3500</RUNTIME>", ":02/0:04/C", "F",
       2, 4, 5},
      // The minutes and seconds that sidecars written for other sources carry.
      {"minutes and seconds", "<Intro_3>00:05</Intro_3><Length>03:05</Length>", ":05/3:05/C", "F", 5, 185,
       185},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartRecord r = Standard();
    const XmldatRecord x = ParseXmldat(c.text);
    // The returned log values carry the same ending letter that went into OutCue.
    const LogValues log = ApplyXmldatToRecord(x, r, kStereo44);
    EXPECT_EQ(CleanText(r.UserDef), c.userDef);
    EXPECT_EQ(CleanText(r.OutCue), c.outCue);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.intro);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), c.segue);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDe"), c.end);
    EXPECT_EQ(log.LogEnding, c.outCue);
  }
  CartRecord r = Standard();
  ApplyXmldatToRecord(ParseXmldat(cases[0].text), r, kStereo44);
  EXPECT_EQ(CleanText(r.Artist), "A & B");
  EXPECT_EQ(CleanText(r.CutID), "ID1");
  EXPECT_EQ(CleanText(r.StartDate), "01/02/2020");
  EXPECT_EQ(CleanText(r.EndTime), "23:59:59");

  // The general date of the sidecars we write: no leading zeros, a 12-hour clock.
  ApplyXmldatToRecord(ParseXmldat("<Start_Time>1/5/2026 7:45:13 PM</Start_Time>"
                                  "<End_Time>1/5/2037 12:00:00 AM</End_Time>"),
                      r, kStereo44);
  EXPECT_EQ(CleanText(r.StartDate), "01/05/2026");
  EXPECT_EQ(CleanText(r.StartTime), "19:45:13");
  EXPECT_EQ(CleanText(r.EndDate), "01/05/2037");
  EXPECT_EQ(CleanText(r.EndTime), "00:00:00");
}

TEST(Xmldat, WritesItsLinesWellFormedWithTheNotationOfTheSource) {
  CartRecord r = Standard();
  SetFixedTextNulPadded(r.Title, "Rock & Roll <Live>");
  SetFixedTextNulPadded(r.Artist, "Caf\xE9");
  SetFixedTextNulPadded(r.UserDef, ":05/3:00/F");
  XmldatWriteInputs in;
  in.destinationFileName = "ABC.Wav.wav";
  in.now = "12/11/2026 7:45:13 PM";
  in.sidecarPath = "/out/ABC.xml";
  // With the last argument false, the times are written as minutes and seconds, such as 185 →
  // "03:05".
  const XmldatTimes minSec = XmldatTimesFor(185, 5, 180, false);
  in.length = minSec.length;
  in.intro = minSec.intro;
  in.crossFade = minSec.crossFade;
  in.listYear = "98";
  const std::string text = RenderXmldat(r, in);
  // Lines end in CRLF and are indented by three spaces. The End_Time keeps the day and time of
  // "now" but has the year 2037. The File_Name joins the sidecar's folder to the destination name
  // with its doubled extension dropped. The list year "98" becomes 1998.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 33);
  EXPECT_NE(text.find("   <Cart>ABC</Cart>\r\n"), std::string::npos);
  EXPECT_NE(text.find("   <Title>Rock &amp; Roll &lt;Live&gt;</Title>\r\n"), std::string::npos);
  EXPECT_NE(text.find("   <End_Time>12/11/2037 7:45:13 PM</End_Time>\r\n"), std::string::npos);
  EXPECT_NE(text.find("   <File_Name>/out/ABC.wav</File_Name>\r\n"), std::string::npos);
  EXPECT_NE(text.find("   <Length>03:05</Length>\r\n   <Outro>"), std::string::npos);
  EXPECT_NE(text.find("   <Intro_1>00:05</Intro_1>\r\n   <Intro_3>00:05</Intro_3>"), std::string::npos);
  EXPECT_NE(text.find("   <Cross_Fade>03:00</Cross_Fade>\r\n   <Ending>F</Ending>\r\n   <Year>1998</Year>"),
            std::string::npos);
  // What we write comes back as it was.
  EXPECT_EQ(ParseXmldat(text).Title, "Rock & Roll <Live>");

  // With milliseconds, 185.5 s is "185500", and an intro of 5.0004 s rounds to "5000".
  const XmldatTimes ms = XmldatTimesFor(185.5, 5.0004, 180, true);
  EXPECT_EQ(ms.length, "185500");
  EXPECT_EQ(ms.intro, "5000");
  EXPECT_EQ(ms.crossFade, "5500");
  EXPECT_EQ(XmldatTimesFor(10, 0, 0, true).crossFade, "0");
  EXPECT_EQ(XmldatTimesFor(10, 0, 0, false).crossFade, "00:00");
  // The extension is dropped whatever its letter case.
  EXPECT_EQ(XmldatCartOf("ID1.WAV"), "ID1");

  // An independent reader of XML takes the document.
  if (test::kWindows || !std::filesystem::exists("/usr/bin/python3")) return;
  test::TempDir dir;
  test::WriteFileBytes(dir / "x.xml", text);
  std::string out;
  EXPECT_EQ(test::RunCommand("/usr/bin/python3 -c \"import xml.etree.ElementTree as E; "
                             "print(E.parse('" +
                                 (dir / "x.xml").string() + "').getroot().find('Title').text)\"",
                             &out),
            0);
  EXPECT_EQ(out, "Rock & Roll <Live>\n");
  // Characters outside ASCII are written as numeric references, and ParseXmldat turns them back
  // into the same byte.
  EXPECT_NE(text.find("<Artist>Caf&#233;</Artist>"), std::string::npos);
  EXPECT_EQ(ParseXmldat(text).Artist, "Caf\xE9");
}

TEST(MediaItem, TimesDatesAndTheDocument) {
  // Times are hh:mm:ss with seven decimal places, and hours are not capped: 6000 s is 01:40:00.
  EXPECT_EQ(SecondsToMyriadTime(185), "00:03:05.0000000");
  EXPECT_EQ(SecondsToMyriadTime(6000), "01:40:00.0000000");  // 100 minutes keep their hour
  struct Case {
    const char* text;
    int32_t seconds;
  } times[] = {{"00:00:07.50", 8}, {"00:00:07.49", 7}, {"00:03:05.0000000", 185}, {"11:00:00.00", 39600}};
  for (const auto& t : times) EXPECT_EQ(MyriadTimeToSeconds(t.text), t.seconds) << t.text;
  // Both month/day/year and year/month/day dates are accepted. A date that cannot be read gives an
  // empty text.
  EXPECT_EQ(MyriadDateTime("01/02/2020", "06:00:00"), "2020-01-02T06:00:00.00Z");
  EXPECT_EQ(MyriadDateTime("2020/01/02", "06:00:00"), "2020-01-02T06:00:00.00Z");
  EXPECT_EQ(MyriadDateTime("soon", "06:00:00"), "");

  CartRecord r = Standard();
  SetFixedTextNulPadded(r.Title, "Rock & Roll");
  SetFixedTextNulPadded(r.Artist, "A");
  SetFixedTextNulPadded(r.CutID, "MUS1");
  SetFixedText(r.StartDate, "01/02/2020");
  SetFixedText(r.StartTime, "06:00:00");
  MediaItemInputs in;
  in.format = kStereo44;
  in.fileName = "MUS1.wav";
  in.introSeconds = 8;
  in.segueSeconds = 180;
  in.lengthSeconds = 185;
  in.modified = "2026-12-11T19:45:13.00Z";
  // The two titles differ by one byte, so one of the two documents has an odd natural length.
  for (const std::string& title : {std::string("Rock & Roll"), std::string("Rock & Rolls")}) {
    SetFixedTextNulPadded(r.Title, title);
    const std::string doc = RenderMediaItem(r, in);
    // Even in length, and well-formed: an odd document ends with a line break, never a NUL.
    EXPECT_EQ(doc.size() % 2, 0u);
    EXPECT_EQ(doc.find('\0'), std::string::npos);
    EXPECT_TRUE(doc.ends_with("</mediaItem>") || doc.ends_with("</mediaItem>\n"));
    if (!test::kWindows && std::filesystem::exists("/usr/bin/python3")) {
      test::TempDir dir;
      test::WriteFileBytes(dir / "m.xml", doc);
      EXPECT_EQ(test::RunCommand("/usr/bin/python3 -c \"import xml.etree.ElementTree as E; E.parse('" +
                                 (dir / "m.xml").string() + "')\" 2>/dev/null"),
                0)
          << title;
    }
    // The 185 s length fills both the media end and the total length. "created" comes from the
    // record's start date and time.
    EXPECT_NE(doc.find("<end>00:03:05.0000000</end></mediaLength>"), std::string::npos);
    EXPECT_NE(doc.find("<totalLength>00:03:05.0000000</totalLength>"), std::string::npos);
    EXPECT_NE(doc.find("<created>2020-01-02T06:00:00.00Z</created>"), std::string::npos);
    EXPECT_NE(doc.find("SampleRate=\"44100\" Channels=\"2\""), std::string::npos);
    const MediaItemValues v = ParseMediaItem(doc);
    EXPECT_EQ(v.title, title);
    EXPECT_EQ(v.artist, "A");
    EXPECT_EQ(v.mediaId, "MUS1");
    EXPECT_EQ(v.introSeconds, 8);
    EXPECT_EQ(v.segueSeconds, 180);
    EXPECT_EQ(v.lengthSeconds, 185);
  }
}

TEST(MediaItem, ASidecarFillsTheRecord) {
  MediaItemValues v;
  v.artist = "A";
  v.title = "T";
  v.mediaId = "M1";
  v.introSeconds = 185;
  v.segueSeconds = 180;
  v.lengthSeconds = 185;
  CartRecord r = Standard();
  ApplyMediaItemToRecord(v, r, kStereo44);
  // An intro of 185, equal to the length, shows as ":00" in UserDef, while the INT timer keeps
  // 185. The segue 180 shows as "3:00".
  EXPECT_EQ(CleanText(r.UserDef), ":00\\3:00\\C");  // an intro as long as the item shows as none
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), 185);
  // An item without dates gets 01/01/2001 to 12/31/2037.
  EXPECT_EQ(CleanText(r.StartDate), "01/01/2001");
  EXPECT_EQ(CleanText(r.EndDate), "12/31/2037");
  // The tag path is followed one tag inside the next. When the path is not closed, the result is
  // empty.
  EXPECT_EQ(NestedTagValue("<Title>\n<title>Inner</title>\n</title>", "<title>", true), "Inner");
  EXPECT_EQ(NestedTagValue("<intro><end>00:00:07.50</end></intro>", "<intro><end>"), "00:00:07.50");
  EXPECT_EQ(NestedTagValue("<intro><end>x</end>", "<intro><end>"), "");
}

}  // namespace
}  // namespace airfoldex

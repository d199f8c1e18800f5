#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<folder>/) from the test fixtures.

Every seed is small: WAV files keep their chunks but only a few bytes of audio (enough, where
metadata follows the audio, for the searches near the end of a file to reach it), chunks and
sidecars are cut out of the fixtures or written in the layouts the units document. The script only
writes the files it names; crash reproducers (crash-*) that a fuzz run found are added by hand and
stay. Plain Python, independent of the program. Run from anywhere: python3 fuzz/make_seeds.py
"""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent
OUT = HERE / "corpus"
FIX = HERE.parent / "tests" / "fixtures"
CORPUS = FIX / "corpus"

# Audio kept in a WAV seed: a little, or, where chunks follow the audio, enough for the file to
# pass 8 KiB so that the searches in its last kilobytes run.
SHORT_AUDIO = 64
LONG_AUDIO = 9000


def write(folder, name, data):
    path = OUT / folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def chunk(cid, body):
    out = cid + struct.pack("<I", len(body)) + body
    return out + (b"\0" if len(body) % 2 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(channels=2, rate=44100, bits=16):
    align = channels * ((bits + 7) // 8)
    return chunk(b"fmt ", struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits))


def walk(data):
    """The chunks of a RIFF WAVE file as (id, offset, size), or None when the list is damaged."""
    if len(data) < 12 or data[:4] not in (b"RIFF", b"RF64") or data[8:12] != b"WAVE":
        return None
    chunks, pos = [], 12
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if not all(0x20 <= c <= 0x7E for c in cid) or size > len(data) - pos - 8:
            return None
        chunks.append((cid, pos, size))
        pos += 8 + size + (size & 1)
    return chunks if pos >= len(data) - 1 else None


def shrink_wav(data):
    """The file with its data chunk holding a few bytes of audio, every other chunk as it was."""
    chunks = walk(data)
    if chunks is None:
        return data[:16384]
    ids = [c[0] for c in chunks]
    if b"data" not in ids:
        return data[:16384]
    after_data = ids.index(b"data") < len(ids) - 1
    keep = LONG_AUDIO if after_data else SHORT_AUDIO
    out = []
    for cid, pos, size in chunks:
        body = data[pos + 8:pos + 8 + size]
        if cid == b"data":
            body = body[:keep]
        elif size > 16384:
            continue  # a picture or a waveform overview: not what the readers look at
        out.append(chunk(cid, body))
    return riff(*out)


def body_of(data, cid):
    """The first chunk of that id in a file (header included) when it walks cleanly."""
    for c, pos, size in walk(data) or []:
        if c == cid:
            return data[pos:pos + 8 + size]
    return None


def wav_seeds():
    names = sorted((FIX / "pairs" / "source").glob("*.wav")) + sorted((FIX / "pairs" / "source").glob("*.mts"))
    for path in names:
        write("wav", "pairs-" + path.name, shrink_wav(path.read_bytes()))
    for path in sorted(CORPUS.rglob("*.wav")) + sorted(CORPUS.rglob("*.bwf")):
        name = path.relative_to(CORPUS).as_posix().replace("/", "-")
        write("wav", name, shrink_wav(path.read_bytes()))


def chunk_seeds():
    """Chunks cut out of the fixtures, for the targets that also parse the input as one chunk."""
    sources = sorted((FIX / "pairs" / "source").glob("*.wav")) + sorted(CORPUS.rglob("*.wav"))
    wanted = {b"cart": "cart", b"scot": "scot", b"DISP": "disp", b"LIST": "list_info", b"id3 ": "id3_chunk",
              b"ID3 ": "id3_chunk"}
    for path in sources:
        data = path.read_bytes()
        for cid, folder in wanted.items():
            found = body_of(data, cid)
            if found is None or len(found) > 16384:
                continue
            if folder == "list_info":
                found = found[8:]  # the list's body, from its type on
            elif folder == "id3_chunk":
                found = found[8:]  # the ID3v2 tag itself
            write(folder, path.stem + "-" + cid.decode().strip().lower() + ".bin", found)
    for name in ("cart_bad_length.blob", "cart_long.blob", "cart_no_tag.blob"):
        write("cart", "wave-chunk-parser-" + name, (CORPUS / "wave-chunk-parser" / name).read_bytes())
    write("list_info", "wave-chunk-parser-list.blob", (CORPUS / "wave-chunk-parser" / "list.blob").read_bytes())
    write("riff_identify", "not-riff.bin", b"ID3\x03\x00\x00\x00\x00\x00\x00")
    # A data chunk whose size was never filled in, followed by a LIST chunk.
    write("riff_identify", "unsized-data.wav",
          b"RIFF\xff\xff\xff\xffWAVE" + fmt() + b"data\xff\xff\xff\xff" + bytes(64)
          + chunk(b"LIST", b"INFO" + chunk(b"INAM", b"T\0")))


def fixed(text, width):
    return text[:width].ljust(width, b"\0")


def av10_seeds():
    def rec(key, value):
        return key + b"\0\x04" + value + b"\0"
    records = (rec(b"1", b"0,0") + rec(b"2", b"0,0") + rec(b"C", b"POP") + rec(b"CI", b"Ann") + rec(b"CL", b"")
               + rec(b"CO", b"") + rec(b"D", b"Song") + rec(b"G", b"00000") + rec(b"IN", b"1:15")
               + rec(b"N", b"1234") + rec(b"Q", b"Cold") + rec(b"SR", b"1b1113") + b"\0")
    av10 = b"av10" + struct.pack("<I", len(records) + 2) + b"\0" + bytes([len(records)]) + records
    write("av10", "chunk.bin", av10)
    audio = bytes(range(256)) * 40
    write("av10", "audiovault.wav", riff(fmt(), chunk(b"data", audio),
                                        chunk(b"LIST", b"INFO" + chunk(b"IART", b"Ann\0")), av10))


def air_seeds():
    def block(title, intro, segue_ms, cut, artist, year, month, day):
        b = bytearray(2048)
        b[0:4] = b"AIR1"
        b[4:8] = struct.pack("<I", 2040)
        b[8:17] = b"FILE#2048"
        b[266:266 + len(title)] = title
        b[295:295 + len(intro)] = intro
        b[324:328] = struct.pack("<i", segue_ms)
        b[332:334] = struct.pack("<h", cut)
        b[335:335 + len(artist)] = artist
        b[436:442] = struct.pack("<hhh", year, month, day)
        return bytes(b)
    first = block(b"Song Title", b"8", 5000, 1234, b"The Artist", 2019, 3, 7)
    write("air", "block.bin", first)
    # The AIR1 layout: the block is the first chunk; and a trailer after the audio.
    write("air", "air-first.wav", b"RIFF" + struct.pack("<I", 4 + len(first) + 24 + 8 + 64) + b"WAVE"
          + first + fmt() + chunk(b"data", bytes(64)))
    trailer = block(b"Trailer", b"12", 1500, -2, b"Someone", 0, 0, 0)
    write("air", "air-trailer.wav", riff(fmt(), chunk(b"data", bytes(40000))) + trailer)


def rdxl_seeds():
    text = (b"<cart>\n  <number>7</number>\n  <title>Caf\xc3\xa9 &amp; Bar</title>\n  <artist>Ann</artist>\n"
            b"  <year>2019</year>\n  <cutList>\n  <cut>\n  <startPoint>0</startPoint>\n"
            b"  <endPoint>185000</endPoint>\n  <segueStartPoint>180000</segueStartPoint>\n"
            b"  <segueEndPoint>185000</segueEndPoint>\n  <talkEndPoint>8000</talkEndPoint>\n"
            b"  <startDatetime>2020-01-31T06:00:00</startDatetime>\n"
            b"  <endDatetime>2037-12-31T23:59:59</endDatetime>\n  </cut>\n  </cutList>\n</cart>\n")
    write("rdxl", "text.xml", text)
    write("rdxl", "rivendell.wav", riff(fmt(), chunk(b"rdxl", text), chunk(b"data", bytes(64))))


def ape_seeds():
    def item(key, value, flags=0):
        return struct.pack("<II", len(value), flags) + key + b"\0" + value
    items = [item(b"Duration", b"185000"), item(b"Title", b"Song"), item(b"Artist", b"Ann"),
             item(b"Intro", b"8000"), item(b"Segue", b"180000")]
    body = b"".join(items)

    def record(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), flags) + bytes(8)
    tag = record((1 << 31) | (1 << 29)) + body + record(1 << 31)
    write("ape", "items.bin", body)
    write("ape", "tag-at-end.wav", riff(fmt(), chunk(b"data", bytes(64))) + tag)
    write("ape", "tag-before-end.wav", riff(fmt(), chunk(b"data", bytes(64))) + tag + b"TAG" + bytes(125))


def id3_seeds():
    for name in ("taglib/unsynch24.id3", "mutagen/issue_21.id3"):
        data = (CORPUS / name).read_bytes()[:16384]
        write("id3_chunk", name.replace("/", "-"), data)


def mp3_seeds():
    for path in sorted(CORPUS.rglob("*.mp3")) + sorted(CORPUS.rglob("*.id3")):
        name = path.relative_to(CORPUS).as_posix().replace("/", "-")
        data = path.read_bytes()
        if len(data) > 16384:
            data = data[:12288] + data[-128:]  # the tag at the start and the one at the end
        write("mp3", name, data)
    for path in sorted((CORPUS / "minimp3").glob("l3-nonstandard*.bit")):
        write("mp3", "minimp3-" + path.name, path.read_bytes())
    write("mp3", "pairs-q-song.mp3", (FIX / "pairs" / "source" / "q-song.mp3").read_bytes())


def dbase_seeds():
    cuts = (FIX / "enco" / "cuts.dbf").read_bytes()
    write("dbase", "enco-cuts.dbf", cuts)
    header_length = struct.unpack("<H", cuts[8:10])[0]
    record_length = struct.unpack("<H", cuts[10:12])[0]
    write("dbase", "enco-cuts-cut-short.dbf", cuts[:header_length + 3 * record_length + 700])
    for path in sorted((CORPUS / "dbf").glob("*.dbf")):
        write("dbase", "dbf-" + path.name, path.read_bytes()[:16384])


def text_seeds():
    write("csv", "pairs-p-meta.csv", (FIX / "pairs" / "source" / "p-meta.csv").read_bytes())
    write("csv", "results-log.csv",
          b"SUCCESS,song.wav,song.wav,MUS0001,Caf\xc3\xa9,Ann,:08/3:05/F,:08,3:05,3:10,F,12/11/2026 7:45:13 PM\r\n"
          b"FAILED,other.wav,other.wav,*0002,\"Quoted, Title\",\"Say \"\"Hi\"\"\",,0:15,185.12,60,C,\r\n")
    write("csv", "list-pil.csv",
          b"Artist,Title,a,b,Length,c,d,e,Segue,f,Date,g,h,i,j,k,l,Cut,m,n,o,Fade\n"
          b"Ann,Song,,,185.127,,,,3:05,,2019,,,,,,,MUS1,,,,True\n"
          b"\xef\xbb\xbfBob,Other,,,60,,,,1.5,,,,,,,,,MUS2,,,,False\n")

    write("xmldat", "zetta.xml",
          b"<XMLDAT>\r\n<Version>1</Version>\r\n   <Cart>ID1</Cart>\r\n   <Cut>1</Cut>\r\n"
          b"   <Title>Caf&#233; &amp; Bar</Title>\r\n   <Start_Time>1/5/2026 7:45:13 PM</Start_Time>\r\n"
          b"   <End_Time>12/31/2037 11:59:59 PM</End_Time>\r\n   <Modified_Time>1/5/2026 7:45:13 PM</Modified_Time>\r\n"
          b"   <Length>185000</Length>\r\n   <Runtime>180000</Runtime>\r\n   <Artist>Ann</Artist>\r\n"
          b"   <Intro_1>8000</Intro_1>\r\n   <Intro_3>8000</Intro_3>\r\n   <Ending>F</Ending>\r\n"
          b"   <Year>19</Year>\r\n</XMLDAT>\r\n")
    write("xmldat", "minutes.xml",
          b"<XMLDAT><Cart>ID2</Cart><Title>T</Title><Artist>A &amp; B</Artist><Intro_3>0:08</Intro_3>"
          b"<Length>03:05</Length><Runtime>3:00</Runtime><Start_Time>2020/01/31</Start_Time></XMLDAT>")

    write("media_item", "myriad.xml",
          b'<mediaItem contentType="AudioFile" type="song">\n<mediaId>1234</mediaId>\n'
          b"<title>\n<title>Caf&#233; Song</title>\n<id>0</id>\n</title>\n<artists>\n"
          b'<artist index="1">\n<name>Ann &amp; Bob</name>\n<id>0</id>\n</artist>\n</artists>\n<timings>\n'
          b"<mediaLength>\n<end>00:03:05.0000000</end></mediaLength>\n"
          b"<intro><end>00:00:08.5000000</end></intro>\n<extro><start>00:03:00.0000000</start></extro>\n"
          b"<totalLength>00:03:05.0000000</totalLength>\n</timings>\n</mediaItem>\0")

    write("ini", "Airfoldex.INI", (HERE.parent / "data" / "Airfoldex.INI").read_bytes()[:8192])
    write("ini", "lf-no-final-eol.ini",
          b"; a comment\n[Settings]\nSource = /radio/in \nDestination=\n[CSV]\nFlag1=1\n[settings]\nDestination=x")

    daf = (FIX / "pairs" / "source" / "n-item.daf").read_bytes()
    write("daf_header", "pairs-n-item.daf", daf[:2056 + 64])
    write("daf_header", "short.daf", daf[:300])

    for name, text in (("packed.txt", b"MUS1234+Caf\xe9 Song+Ann[M]+15+20+MUS+01_01_2020+12_31_2037+0+03_05_0+.wav"),
                       ("plain.txt", b"folder/MUS1234.WAV"),
                       ("short-times.txt", b"C1+T+A[S]+115+1:15+S+++0++x")):
        write("packed_name", name, text)
    for name, text in (("artist-title.txt", b"01 Abba - Waterloo - 15 - 180 - 185 - F.wav"),
                       ("underscores.txt", b"Waterloo_Abba_(1974)_[Live].WAV")):
        write("source_name", name, text)
    write("macros", "replacements.txt",
          b"/radio/dest/Song feat. Ann_Clean Version.wav\nreplace _ with s\nreplace feat. with n\n"
          b"remove CleansVersion\nreplace and with &\n")
    write("macros", "multiplied-text.txt", b"/radio/x.wav\n" + (b"replace x with " + b"x" * 200 + b"\n") * 10)
    write("rename_list", "commas.csv", b"Filename,Rename,CutID\r\nsong.wav,New Song,MUS0001\r\n\"a,b\",c,d\r\n")
    write("rename_list", "tabs.txt", b"\xef\xbb\xbfFilename\tRename\tCutID\nCaf\xe9.WAV\tCaf\xe9 2\tMUS0099\nno fields\n")


def main():
    wav_seeds()
    chunk_seeds()
    av10_seeds()
    air_seeds()
    rdxl_seeds()
    ape_seeds()
    id3_seeds()
    mp3_seeds()
    dbase_seeds()
    text_seeds()


if __name__ == "__main__":
    main()

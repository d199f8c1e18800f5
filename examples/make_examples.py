#!/usr/bin/env python3
"""Writes the example items that scripts/demo converts: a small station library as a CART-chunk
system exports it. The audio is synthesised here (tones with a fade), the metadata written by
plain Python, independent of the program's own writers. Run from this folder: python3 make_examples.py
"""
import math
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent
RATE = 16000  # mono 16-bit


def chunk(cid, body):
    out = cid + struct.pack("<I", len(body)) + body
    return out + (b"\0" if len(body) % 2 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt():
    return chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16))


def tones(seconds, notes):
    """A few notes one after another, each faded in and out."""
    frames = int(seconds * RATE)
    per = frames // len(notes)
    out = bytearray()
    for i in range(frames):
        f = notes[min(i // per, len(notes) - 1)]
        pos = (i % per) / per
        level = min(1.0, pos * 20, (1 - pos) * 20) * 0.3
        out += struct.pack("<h", int(32767 * level * math.sin(2 * math.pi * f * i / RATE)))
    return bytes(out)


def fixed(text, width):
    return text.encode("cp1252")[:width].ljust(width, b"\0")


def cart(title, artist, cut, category, user_def, intro, segue, length, start="01/01/2026", end="12/31/2027"):
    body = fixed("0101", 4)
    for text in (title, artist, cut, "", category, "", ""):
        body += fixed(text, 64)
    body += fixed(start, 10) + fixed("00:00:00", 8) + fixed(end, 10) + fixed("23:59:59", 8)
    body += fixed("Station Library", 64) + fixed("1.0", 64) + fixed(user_def, 64)
    body += struct.pack("<i", 0)
    timers = [(b"INT ", intro), (b"AUDs", 0), (b"AUDe", length), (b"SEGs", segue), (b"SEGe", length)]
    for tid, seconds in timers + [(b"\0\0\0\0", 0)] * 3:
        body += tid + struct.pack("<i", int(seconds * RATE))
    body += b"\0" * 276 + b"\0" * 1024
    return chunk(b"cart", body)


def list_info(*entries):
    body = b"INFO"
    for tag, text in entries:
        body += chunk(tag.encode(), text.encode("cp1252") + b"\0")
    return chunk(b"LIST", body)


def disp(text):
    return chunk(b"DISP", struct.pack("<I", 1) + text.encode("cp1252") + b"\0")


def main():
    audio = tones(4.0, [392, 440, 494, 523])
    (HERE / "MUS1001.wav").write_bytes(riff(
        fmt(),
        cart("Morning Light", "The Harbour Lights", "MUS1001", "MUS", ":01/0:03/F", 1.0, 3.0, 4.0),
        chunk(b"data", audio),
        list_info(("IART", "The Harbour Lights"), ("INAM", "Morning Light"), ("IGNR", "Pop"), ("IYER", "2024"))))
    jingle = tones(2.5, [660, 880])
    (HERE / "JIN0042.wav").write_bytes(riff(
        fmt(),
        cart("Station ID Café", "Imaging Dept.", "JIN0042", "JIN", ":00/0:02/C", 0.0, 2.0, 2.5),
        chunk(b"data", jingle)))
    spot = tones(3.0, [330, 349, 392])
    # A spot that another system left without a cart chunk: LIST/INFO and DISP before the audio.
    (HERE / "SPT0315.wav").write_bytes(riff(
        fmt(),
        list_info(("IART", "Harbour Bakery"), ("INAM", "Fresh Bread Spot"), ("ISRF", "500"), ("IMED", "1000"),
                  ("TREF", "SPT0315")),
        disp("Fresh Bread Spot"),
        chunk(b"data", spot)))


if __name__ == "__main__":
    main()

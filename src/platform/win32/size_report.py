#!/usr/bin/env python3
"""What each part of the party build costs in the packed vantrel.exe: the code, each shader, the song, the font,
the sync tracks and music data, and the production's tables. Prints the table and writes it to a file.

usage: size_report.py UNPACKED.exe GENERATED_DIR REPORT.txt

Run before the build packs the program, so that a program over the limit has its report too.

A part's cost is measured by packing without it: its bytes in the unpacked program are set to zero (which packs to
almost nothing) and the program packed again with UPX (LZMA, --best: quicker than the build's --ultra-brute, and
within a few bytes of it); the cost is the packed data it takes away. The packed data is UPX's packed section
without the zero padding of its last 512-byte step, so a cost is counted in UPX's 16-byte blocks, not in steps. The parts
share the compressor's dictionary, so the costs add up to about, not exactly, the packed data; "the rest" is the
difference (headers, imports, UPX's own unpacker, and what the parts share).
Exit status: 0 written; 2 bad arguments or inputs; 1 a pack or the write failed.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile


def fail(message, code):
    sys.stderr.write("size_report.py: %s\n" % message)
    sys.exit(code)


def sections(exe):
    """(name, file offset, raw size) of each section of a PE file."""
    pe = struct.unpack_from("<I", exe, 60)[0]
    count = struct.unpack_from("<H", exe, pe + 6)[0]
    optional = struct.unpack_from("<H", exe, pe + 20)[0]
    table = pe + 24 + optional
    result = []
    for i in range(count):
        entry = table + 40 * i
        name = exe[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        raw_size, raw_start = struct.unpack_from("<II", exe, entry + 16)
        result.append((name, raw_start, raw_size))
    return result


def packed_data(exe):
    """Bytes of UPX's packed section (the second) without the zero padding of its last step."""
    _, start, size = sections(exe)[1]
    data = exe[start:start + size]
    return len(data.rstrip(b"\0"))


def pack(upx, exe_bytes, scratch):
    source, packed = os.path.join(scratch, "in.exe"), os.path.join(scratch, "out.exe")
    with open(source, "wb") as f:
        f.write(exe_bytes)
    if os.path.exists(packed):
        os.remove(packed)
    run = subprocess.run([upx, "--lzma", "--best", "--quiet", "-o", packed, source], capture_output=True, text=True)
    if run.returncode != 0:
        fail("UPX could not pack a measuring copy: " + run.stdout + run.stderr, 1)
    with open(packed, "rb") as f:
        return packed_data(f.read())


def c_strings(text):
    return [s.encode("ascii") + b"\0" for s in text]


def main():
    if len(sys.argv) != 4:
        fail("usage: size_report.py UNPACKED.exe GENERATED_DIR REPORT.txt", 2)
    unpacked_path, generated, report_path = sys.argv[1:]
    try:
        exe = open(unpacked_path, "rb").read()
        expanded = os.path.join(generated, "expanded")
        shader_files = sorted(f for f in os.listdir(expanded) if f.endswith(".frag"))
        song = open(os.path.join(generated, "song.bin"), "rb").read()
        font = open(os.path.join(generated, "font.bin"), "rb").read()
        timeline = open(os.path.join(generated, "timeline.txt")).read()
        sync = open(os.path.join(generated, "core", "sync_data.h")).read()
    except OSError as error:
        fail(str(error), 2)
    upx = next((p for p in ("upx", "upx-ucl") if subprocess.run(["which", p], capture_output=True).returncode == 0),
               None)
    if not upx:
        fail("UPX is not installed", 2)

    # Each part: its name, the byte strings that are its content in the program, and whether it must be found there
    # (the tracks and the production's tables may be compiled away or into the code).
    parts = []
    text = next(s for s in sections(exe) if s[0] == ".text")
    parts.append(("code (.text)", [exe[text[1]:text[1] + text[2]]], True))
    for name in shader_files:
        parts.append(("shader " + name[:-5], [open(os.path.join(expanded, name), "rb").read() + b"\0"], True))
    parts.append(("song (song.bin)", [song], True))
    parts.append(("font (font.bin)", [font], True))
    # The sync tracks: their names and keys; the music data: the song's note starts.
    tracks = c_strings(re.findall(r'\{"(\w+)", ', sync))
    for keys in re.findall(r"SyncKey track\d+Keys\[\] = \{(.*)\};", sync):
        tracks.append(b"".join(struct.pack("<ifi", int(r), float(v), ["stepKey", "linearKey", "smoothKey",
                                                                       "rampKey"].index(i))
                               for r, v, i in re.findall(r"\{(\d+), ([-\d.e]+)\.?f, (\w+)\}", keys)))
    for notes in re.findall(r"NoteStart songTrack\d+Notes\[\] = \{(.*?)\};", sync, re.S):
        tracks.append(b"".join(struct.pack("<HBB", *map(int, n)) for n in re.findall(r"\{(\d+), (\d+), (\d+)\}", notes)))
    parts.append(("sync tracks and music data", tracks, False))
    # The production's tables as the host has them: scene names, kaleidoscope windows and card fades (the shaders'
    # own copies of the windows and cards are in their texts).
    production = c_strings(re.findall(r'^scene \d+ \S+ \S+ \S+ \S+ "(.*)"$', timeline, re.M))
    for start, end in re.findall(r"^kaleidoscope (\S+) (\S+)", timeline, re.M):
        production.append(struct.pack("<d", float(start)))
        production.append(struct.pack("<d", float(end)))
    for fade_in, fade_out in re.findall(r"^card \d+ (\S+) (\S+)", timeline, re.M):
        production.append(struct.pack("<2d", float(fade_in), float(fade_out)))
    parts.append(("production tables", production, False))

    with tempfile.TemporaryDirectory() as scratch:
        whole = pack(upx, exe, scratch)
        packed_file = os.path.getsize(os.path.join(scratch, "out.exe"))
        rows = []
        for name, contents, needed in parts:
            without = bytearray(exe)
            size = 0
            for content in contents:
                at = exe.find(content) if content else -1
                # Short contents (a number, a name) are taken only where they are found once.
                if at < 0 or (len(content) < 16 and exe.find(content, at + 1) >= 0):
                    continue
                without[at:at + len(content)] = bytes(len(content))
                size += len(content)
            if needed and size == 0:
                fail("the %s is not in %s as it was embedded" % (name, unpacked_path), 1)
            rows.append((name, size, whole - pack(upx, bytes(without), scratch) if size else 0))
    measured = sum(cost for _, _, cost in rows)
    lines = ["# The party build's vantrel.exe packed (UPX --lzma --best): %d bytes of packed data, about %d bytes of"
             " file" % (whole, packed_file),
             "# part, bytes in the program, packed cost in bytes (packing without it: see size_report.py)",
             "%-32s %8s %8s" % ("part", "bytes", "packed")]
    for name, size, cost in rows:
        lines.append("%-32s %8d %8d" % (name, size, cost))
    lines.append("%-32s %8s %8d" % ("the rest (headers, unpacker)", "", whole - measured))
    report = "\n".join(lines) + "\n"
    sys.stdout.write(report)
    temporary = report_path + ".partial"
    try:
        with open(temporary, "w") as f:
            f.write(report)
        os.replace(temporary, report_path)
    except OSError as error:
        fail("cannot write %s: %s" % (report_path, error), 1)


main()

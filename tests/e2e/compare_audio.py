#!/usr/bin/env python3
"""Compares what a player played with the soundtrack the headless renderer made (16-bit stereo at 44100 Hz),
piece by piece: the played audio is cut into pieces of 256 frames, and each is looked for, byte for byte,
where the song should be at that point.

  compare_audio.py follows PLAYED.raw REFERENCE.wav [--lead-max S] [--pause-min S --pause-max S]
                           [--found-min FRACTION]
  compare_audio.py sounding PLAYED.raw

PLAYED is what the device received: the bytes that SDL's disk driver wrote, or a recording of a PulseAudio
sink's monitor.

`follows`: PLAYED holds the whole reference in order, from its first frame on, after at most --lead-max
seconds of silence (a recording starts before playback). With --pause-min, one pause comes: silence of
--pause-min to --pause-max seconds, after which the song goes on from where it stopped. By default every
piece must be the next piece of the song (the very same bytes, nothing lost, no silence but the pause).
--found-min accepts a recording from a starved audio server: that fraction of the played sound must be
found in order, the rest may be broken (silences of under 0.25 s and pieces cut by them).

`sounding`: the seconds of audio in PLAYED that are not digital silence, that is the part of the song
that was played (a paused or starved device gives zeros, the song never does).

Prints what it found; exits with 1 when the audio does not match.
"""
import argparse
import array
import sys
import wave

RATE = 44100                # stereo frames per second
FRAME = 4                   # bytes per stereo frame
PIECE = 256 * FRAME         # bytes compared at a time
NEAR = 8192 * FRAME         # bytes: how far a break may move the song against the played audio
BREAK = RATE // 4 * FRAME   # bytes: the longest silence that counts as a break rather than a pause


def read_reference(path):
    with wave.open(path, "rb") as wav:
        if (wav.getnchannels(), wav.getsampwidth(), wav.getframerate()) != (2, 2, RATE):
            sys.exit(f"{path}: not 16-bit stereo at {RATE} Hz")
        return wav.readframes(wav.getnframes())


def find_frame(haystack, piece, start, end):
    """The first frame-aligned offset of piece in haystack[start:end], or -1."""
    i = haystack.find(piece, max(start, 0), end)
    while i != -1 and i % FRAME:
        i = haystack.find(piece, i + 1, end)
    return i


def seconds(offset):
    return offset / (RATE * FRAME)


def follows(args, played, reference):
    # Playback starts where the first piece with sound is, found among the song's first seconds.
    first = next((p for p in range(0, len(played) - PIECE, FRAME) if played[p : p + FRAME] != bytes(FRAME)), None)
    if first is None:
        sys.exit("no sound in the played audio")
    first -= first % FRAME
    song = find_frame(reference, played[first : first + PIECE], 0, 10 * RATE * FRAME)
    if song == -1:
        sys.exit(f"the first sound played (at {seconds(first):.3f} s) is not in the song's first seconds")
    p = first - song   # where the song's frame 0 is in the played audio
    if p < 0 or seconds(p) > args.lead_max + 0.01:
        sys.exit(f"playback starts at {seconds(p):.3f} s of the played audio")
    print(f"playback starts at {seconds(p):.3f} s of the played audio")

    r = 0               # the song's offset that played offset p should hold
    matched = broken = broken_silence = 0
    pause = None        # (song offset, bytes)
    while r + FRAME <= len(reference) and p + FRAME <= len(played):
        piece, want = played[p : p + PIECE], reference[r : r + PIECE]
        if piece == want:
            matched, p, r = matched + len(piece), p + len(piece), r + len(piece)
            continue
        same = common_frames(piece, want)
        if same:
            matched, p, r = matched + same, p + same, r + same
            continue
        silence = zero_frames(played, p)
        if silence:
            p += silence
            if silence > BREAK:
                if args.pause_min is None or pause is not None:
                    sys.exit(f"{seconds(silence):.3f} s of silence at {seconds(r):.3f} s of the song")
                pause = (r, silence)
            elif args.found_min is None:
                sys.exit(f"{seconds(silence):.3f} s of silence at {seconds(r):.3f} s of the song")
            else:
                broken_silence += silence
            continue
        if args.found_min is None:
            sys.exit(f"the played audio leaves the song at {seconds(r):.3f} s of the song")
        # After a break the song may go on a little further on, or sooner.
        moved = find_frame(reference, piece, r - NEAR, r + NEAR + PIECE)
        if moved != -1:
            r = moved
        else:
            broken, p, r = broken + len(piece), p + len(piece), r + len(piece)

    share = matched / max(matched + broken, 1)
    print(f"{100 * share:.1f} % of the played sound follows the song, up to {seconds(r):.3f} s of it; "
          f"{seconds(broken_silence):.3f} s of short breaks")
    if r + FRAME <= len(reference):
        sys.exit(f"the played audio ends at {seconds(r):.3f} s of the song, before the reference does")
    if args.found_min is not None and share < args.found_min:
        sys.exit(f"only {100 * share:.1f} % of the played sound follows the song")
    if args.pause_min is not None:
        if pause is None:
            sys.exit("no pause in the played audio")
        at, length = pause
        print(f"paused {seconds(length):.3f} s at {seconds(at):.3f} s of the song")
        if not args.pause_min <= seconds(length) <= args.pause_max:
            sys.exit(f"the pause lasts {seconds(length):.3f} s, not {args.pause_min} to {args.pause_max} s")


def common_frames(a, b):
    """Bytes of the whole frames that a and b share from their start."""
    n = 0
    while n + FRAME <= min(len(a), len(b)) and a[n : n + FRAME] == b[n : n + FRAME]:
        n += FRAME
    return n


def zero_frames(data, p):
    """Bytes of silent frames in data from offset p on."""
    start = p
    while data[p : p + PIECE] == bytes(PIECE):
        p += PIECE
    while p + FRAME <= len(data) and data[p : p + FRAME] == bytes(FRAME):
        p += FRAME
    return p - start


def sounding(played):
    """Seconds of frames that are not digital silence: the song played, since the song itself is never
    silent to the bit (its quiet is -1), while a device that is paused or starved gives zeros."""
    frames = array.array("I", played[: len(played) // FRAME * FRAME])
    print(f"{(len(frames) - frames.count(0)) / RATE:.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["follows", "sounding"])
    parser.add_argument("played")
    parser.add_argument("reference", nargs="?")
    parser.add_argument("--lead-max", type=float, default=0.0)
    parser.add_argument("--pause-min", type=float)
    parser.add_argument("--pause-max", type=float, default=60.0)
    parser.add_argument("--found-min", type=float)
    args = parser.parse_args()
    with open(args.played, "rb") as f:
        played = f.read()
    if args.mode == "sounding":
        sounding(played)
    elif args.reference is None:
        parser.error("follows needs the reference")
    else:
        follows(args, played, read_reference(args.reference))


if __name__ == "__main__":
    main()

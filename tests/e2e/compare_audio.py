#!/usr/bin/env python3
"""Compares what a player played with the soundtrack the headless renderer made (16-bit stereo at 44100 Hz).

  compare_audio.py PLAYED.raw REFERENCE.wav [--pause-min S] [--pause-max S] [--lead-max S] [--tolerance N]

PLAYED is what the device received: the bytes that SDL's disk driver wrote, or a recording of a PulseAudio
sink's monitor. It must hold the reference from its first frame on, after at most --lead-max seconds of
silence (a recording starts before playback), with each 16-bit value within --tolerance of the reference
(0: the very same bytes). When --pause-min is given, a pause must follow: silence of --pause-min to
--pause-max seconds, after which the reference goes on from where it stopped. Prints what it found; exits
with 1 when the played audio does not match.
"""
import argparse
import array
import sys
import wave

RATE = 44100        # stereo frames per second
FRAME = 4           # bytes per stereo frame
CHECK = RATE // 2   # frames compared to accept an alignment
QUIET = 64          # a value this small counts as silence in a recording


def samples(data):
    values = array.array("h")
    values.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        values.byteswap()
    return values


def read_reference(path):
    with wave.open(path, "rb") as wav:
        if (wav.getnchannels(), wav.getsampwidth(), wav.getframerate()) != (2, 2, RATE):
            sys.exit(f"{path}: not 16-bit stereo at {RATE} Hz")
        return samples(wav.readframes(wav.getnframes()))


def matches(played, p, reference, r, frames, tolerance):
    """True when `frames` frames of played from frame p equal the reference from frame r within tolerance."""
    a, b = played[2 * p : 2 * (p + frames)], reference[2 * r : 2 * (r + frames)]
    if len(a) != len(b):
        return False
    if tolerance == 0:
        return a == b
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def matching_run(played, p, reference, r, tolerance):
    """Frames from (p, r) on for which played follows the reference, checked in steps of 1/10 s."""
    step, run = RATE // 10, 0
    while True:
        n = min(step, len(played) // 2 - p - run, len(reference) // 2 - r - run)
        if n <= 0 or not matches(played, p + run, reference, r + run, n, tolerance):
            break
        run += n
    # the last partial step, frame by frame
    while (p + run) * 2 + 1 < len(played) and (r + run) * 2 + 1 < len(reference):
        if not matches(played, p + run, reference, r + run, 1, tolerance):
            break
        run += 1
    return run


def first_sound(values, start_frame, quiet):
    for i in range(start_frame * 2, len(values)):
        if abs(values[i]) > quiet:
            return i // 2
    return None


def align(played, p_from, p_to, reference, r, tolerance):
    """The first frame p in [p_from, p_to] where played holds the reference from frame r on."""
    for p in range(max(p_from, 0), p_to + 1):
        if matches(played, p, reference, r, 64, tolerance) and matches(played, p, reference, r, CHECK, tolerance):
            return p
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("played")
    parser.add_argument("reference")
    parser.add_argument("--pause-min", type=float)
    parser.add_argument("--pause-max", type=float, default=60.0)
    parser.add_argument("--lead-max", type=float, default=0.0)
    parser.add_argument("--tolerance", type=int, default=0)
    parser.add_argument("--min-seconds", type=float, default=2.0, help="matching audio needed before any pause")
    args = parser.parse_args()

    with open(args.played, "rb") as f:
        played = samples(f.read())
    reference = read_reference(args.reference)
    quiet = QUIET if args.tolerance else 0

    # Where playback starts: the reference's first sound, found in the played audio.
    r0 = first_sound(reference, 0, quiet)
    p0 = first_sound(played, 0, quiet)
    if r0 is None or p0 is None:
        sys.exit("no sound in the played audio" if p0 is None else "no sound in the reference")
    search = RATE // 100 if args.tolerance else 0   # a recording's first sound shows only within a few frames
    found = align(played, p0 - search, p0 + search, reference, r0, args.tolerance)
    start = None if found is None else found - r0   # the played frame that holds the song's frame 0
    if start is None or start < 0 or start / RATE > args.lead_max + 0.01:
        sys.exit(f"the played audio does not start with the reference (first sound at {p0 / RATE:.3f} s)")
    run = matching_run(played, found, reference, r0, args.tolerance) + r0
    print(f"playback starts at {start / RATE:.3f} s and follows the reference for {run / RATE:.3f} s")
    if run / RATE < args.min_seconds:
        sys.exit(f"only {run / RATE:.3f} s follow the reference")
    if args.pause_min is None:
        return

    # The pause: silence, then the reference again from where it stopped (give or take a device period).
    stop = start + run
    resumed_at = first_sound(played, stop, quiet)
    if resumed_at is None:
        sys.exit(f"nothing is played after {stop / RATE:.3f} s")
    periods = 8192   # frames: more than any device buffer between the stop and the silence
    for r in range(max(run - periods, 0), min(run + periods, len(reference) // 2)):
        if first_sound(reference, r, quiet) is None:
            break
        sound = first_sound(reference, r, quiet)
        p = align(played, resumed_at - (sound - r) - search, resumed_at - (sound - r) + search, reference, r,
                  args.tolerance)
        if p is not None:
            pause = (p - (start + r)) / RATE
            after = matching_run(played, p, reference, r, args.tolerance)
            print(f"paused {pause:.3f} s at {r / RATE:.3f} s of the song, then follows it for {after / RATE:.3f} s")
            if not args.pause_min <= pause <= args.pause_max:
                sys.exit(f"the pause lasts {pause:.3f} s, not {args.pause_min} to {args.pause_max} s")
            # Everything after the pause follows the reference, as far as both go.
            if after < min(len(played) // 2 - p, len(reference) // 2 - r):
                sys.exit(f"the audio after the pause leaves the reference after {after / RATE:.3f} s")
            return
    sys.exit(f"after the silence at {stop / RATE:.3f} s the reference does not go on where it stopped")


if __name__ == "__main__":
    main()

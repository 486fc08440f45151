#!/usr/bin/env python3
"""Runs the demo command cut short (scripts/demo.sh --short) on a bench of
its own and checks what it leaves: the video, the GIF and the still exist
and decode to their end with ffprobe without an error, the video and the GIF
move, the GIF stays under the size a web page shows without a wait, and the
still is a picture of the suite (its skin's caption and frame colours where
the skin puts them). Prints what it found beside what it wanted.

    check_demo.py SOURCE_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys

GIF_LIMIT = 5_000_000  # bytes: the README's animation
DEMO_BOUND_S = 480  # the short demo takes one to two minutes, emulated bench included
NEAR = 12  # per channel: the still's own palette shifts colours a little
SHARE = 0.6  # of a band's pixels in the skin's colour (the caption's text and buttons take the rest)


def skin_values(path):
    """The skin file's "name = value" lines, as texts by name."""
    values = {}
    with open(path) as f:
        for line in f:
            key, equals, value = line.partition("=")
            if equals and not line.startswith("#"):
                values[key.strip()] = value.strip()
    return values


def rgb(text):
    """#RRGGBB as (r, g, b)."""
    return tuple(int(text[i : i + 2], 16) for i in (1, 3, 5))


def probe(path):
    """(error text, frames decoded, width, height) of the first video stream."""
    run = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,width,height", "-of", "csv=p=0", path],
        capture_output=True, text=True)
    fields = run.stdout.strip().split(",")
    if run.returncode != 0 or run.stderr.strip() or len(fields) != 3:
        return (run.stderr.strip() or "ffprobe ended with %d" % run.returncode), 0, 0, 0
    width, height, frames = (int(x) if x.isdigit() else 0 for x in fields)
    return "", frames, width, height


def pixels(path, width, height):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True).stdout
    return lambda x, y: tuple(raw[(y * width + x) * 3 : (y * width + x) * 3 + 3])


def share_near(at, points, colour):
    near = sum(1 for x, y in points if all(abs(a - b) <= NEAR for a, b in zip(at(x, y), colour)))
    return near / len(points)


def main():
    source, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    video, gif, still = (os.path.join(work, n) for n in ("demo.mp4", "demo.gif", "demo.png"))
    demo = subprocess.Popen([os.path.join(source, "scripts", "demo.sh"), "--short", "--built", video, "--gif", gif,
                             "--still", still])
    failures = []
    try:
        code = demo.wait(DEMO_BOUND_S)
    except subprocess.TimeoutExpired:
        # ended as a person ends it, so that it stops its bench on the way out
        demo.terminate()
        code = demo.wait()
        failures.append("demo.sh took over %d s" % DEMO_BOUND_S)
    if code != 0:
        failures.append("demo.sh ended with %d" % code)
    found = {}
    for path, least in ((video, 2), (gif, 2), (still, 1)):
        if not os.path.isfile(path):
            failures.append("%s: missing" % path)
            continue
        error, frames, width, height = probe(path)
        found[path] = (width, height)
        print("%s: %d bytes, %d x %d, %d frames%s" % (os.path.basename(path), os.path.getsize(path), width, height,
                                                       frames, ", " + error if error else ""))
        if error:
            failures.append("%s does not decode: %s" % (path, error))
        elif frames < least:
            failures.append("%s: %d frames, wanted at least %d" % (path, frames, least))
    if os.path.isfile(gif) and os.path.getsize(gif) >= GIF_LIMIT:
        failures.append("the GIF has %d bytes, wanted under %d" % (os.path.getsize(gif), GIF_LIMIT))

    if found.get(still, (0, 0))[0] > 0:
        # the still is the whole window at half its size: the caption band
        # above the inner area and the frame's left edge in the skin's
        # colours, away from the lines around them that the halving blends in
        skin = skin_values(os.path.join(source, "data", "Corvel.sks"))
        width, height = found[still]
        at = pixels(still, width, height)
        top, left = int(skin["inset.top"]), int(skin["inset.left"])
        caption = [(x, y) for y in range(2, top // 2 - 2) for x in range(width // 4, width * 3 // 4)]
        edge = [(left // 4, y) for y in range(height // 4, height * 3 // 4)]
        for name, points, colour in (("caption", caption, "caption"), ("left edge", edge, "frame")):
            share = share_near(at, points, rgb(skin["color." + colour]))
            print("still: %.0f%% of the %s in the skin's %s colour, wanted %.0f%%" %
                  (share * 100, name, colour, SHARE * 100))
            if share < SHARE:
                failures.append("the still's %s is not the skin's" % name)

    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

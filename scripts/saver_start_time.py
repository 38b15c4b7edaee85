#!/usr/bin/python3
"""Measures how long the saver takes from its start to the first photo on screen.

    scripts/saver_start_time.py SAVER FIRST_PHOTO [--pictures DIR] [--monitors N] [--runs N]

Run it inside an X server whose screen holds N monitors of 1920 x 1080 side by
side, e.g.
    xvfb-run -a -s "-screen 0 3840x1080x24" scripts/saver_start_time.py ... --monitors 2
With --monitors 2 the screen is first split into two RandR monitors
(`xrandr --setmonitor`, as scripts/photo_show_bench.sh does), so that the saver
opens one window and one device per monitor.

SAVER is started as `SAVER /s` (its attached show) or `SAVER /s --pictures DIR`
(folder mode), with a fresh settings folder, and gets no other switch. The
script watches from outside: every 25 ms it grabs a square at the centre of
each monitor (PIL over XCB) and compares its mean colour with that of
FIRST_PHOTO, the photo the first slide shows, fitted to the monitor. The first
picture counts as shown once every monitor's square is within the tolerance of
it; the saver is then ended. Prints, per run and as the median of the runs:
    first picture: 1234 ms (monitors 2)
Exit status 1 when the picture did not show within --timeout seconds.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageGrab, ImageStat

MONITOR_WIDTH, MONITOR_HEIGHT = 1920, 1080
# The square watched at each monitor's centre, and how close its mean colour
# must come to the photo's: the camera's drift moves the picture a little.
SQUARE = 160
TOLERANCE = 24
POLL_SECONDS = 0.025


def expected_colour(photo_path):
    """The mean colour of the photo's centre square as the saver shows it fitted."""
    with Image.open(photo_path) as photo:
        photo = photo.convert("RGB")
        scale = min(MONITOR_WIDTH / photo.width, MONITOR_HEIGHT / photo.height)
        fitted = photo.resize((round(photo.width * scale), round(photo.height * scale)), Image.BILINEAR)
    cx, cy = fitted.width // 2, fitted.height // 2
    box = (cx - SQUARE // 2, cy - SQUARE // 2, cx + SQUARE // 2, cy + SQUARE // 2)
    return ImageStat.Stat(fitted.crop(box)).mean


def centre_colours(monitors):
    colours = []
    for index in range(monitors):
        cx = index * MONITOR_WIDTH + MONITOR_WIDTH // 2
        cy = MONITOR_HEIGHT // 2
        box = (cx - SQUARE // 2, cy - SQUARE // 2, cx + SQUARE // 2, cy + SQUARE // 2)
        colours.append(ImageStat.Stat(ImageGrab.grab(bbox=box, xdisplay="")).mean)
    return colours


def split_monitors(monitors):
    if monitors < 2:
        return
    for index in range(monitors):
        name = "Monitor%d" % index
        geometry = "%d/508x%d/286+%d+0" % (MONITOR_WIDTH, MONITOR_HEIGHT, index * MONITOR_WIDTH)
        subprocess.run(["xrandr", "--setmonitor", name, geometry, "screen" if index == 0 else "none"],
                       check=True, stdout=subprocess.DEVNULL)


def one_run(args, wanted):
    with tempfile.TemporaryDirectory() as config:
        environment = dict(os.environ, XDG_CONFIG_HOME=config)
        command = [args.saver, "/s"] + (["--pictures", args.pictures] if args.pictures else [])
        start = time.monotonic()
        saver = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        shown = None
        try:
            while time.monotonic() - start < args.timeout and saver.poll() is None:
                colours = centre_colours(args.monitors)
                if all(max(abs(c - w) for c, w in zip(colour, wanted)) <= TOLERANCE for colour in colours):
                    shown = time.monotonic() - start
                    break
                time.sleep(POLL_SECONDS)
        finally:
            saver.send_signal(signal.SIGTERM)
            try:
                _, errors = saver.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                saver.kill()
                _, errors = saver.communicate()
        if shown is None:
            sys.stderr.write(errors.decode(errors="replace")[-2000:])
        return shown


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("saver")
    parser.add_argument("first_photo")
    parser.add_argument("--pictures")
    parser.add_argument("--monitors", type=int, default=1)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    split_monitors(args.monitors)
    wanted = expected_colour(args.first_photo)
    times = []
    for run in range(args.runs):
        shown = one_run(args, wanted)
        if shown is None:
            print("run %d: no picture within %.0f s (monitors %d)" % (run + 1, args.timeout, args.monitors))
            return 1
        print("run %d: %.0f ms" % (run + 1, shown * 1000))
        times.append(shown)
    print("first picture: %.0f ms (monitors %d, median of %d)" %
          (statistics.median(times) * 1000, args.monitors, len(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

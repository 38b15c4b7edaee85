#!/usr/bin/python3
"""Makes a show of large photos to measure start-up and memory with.

    scripts/photo_show.py SLIDES DIR [--photos N] [--size WxH]

writes N distinct JPEGs (default: as many as slides, at most 50) of WxH
pixels (default 4000x3000, 12 megapixels) into DIR, with fine noise over
soft shapes so that they compress like real photos (2 to 4 MB each), and
DIR/show.json: SLIDES slides cycling through the photos, 1 s fades and
2 s shown, the camera drifting. Pack it with
    tessaloom-pack pack DIR/show.json -o DIR/show.dds
The photos are generated, never committed.
"""
import argparse
import json
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter


def photo(width, height, seed):
    rng = random.Random(seed)
    # Soft coloured shapes: the picture's large structure.
    small = Image.new("RGB", (width // 16, height // 16), tuple(rng.randrange(256) for _ in range(3)))
    draw = ImageDraw.Draw(small)
    for _ in range(40):
        x, y = rng.randrange(small.width), rng.randrange(small.height)
        r = rng.randrange(5, small.height // 2)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=tuple(rng.randrange(256) for _ in range(3)))
    base = small.filter(ImageFilter.GaussianBlur(6)).resize((width, height), Image.BILINEAR)
    # Grain: independent noise per channel, as a sensor gives.
    noise = Image.merge("RGB", [Image.effect_noise((width, height), 9) for _ in range(3)])
    return ImageChops.add(base, noise, scale=1.0, offset=-128)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("slides", type=int)
    parser.add_argument("dir")
    parser.add_argument("--photos", type=int)
    parser.add_argument("--size", default="4000x3000")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    count = args.photos or min(args.slides, 50)
    os.makedirs(args.dir, exist_ok=True)
    names = []
    for i in range(count):
        name = "photo-%03d.jpg" % i
        path = os.path.join(args.dir, name)
        if not os.path.exists(path):
            photo(width, height, i).save(path, quality=88)
        names.append(name)
    slides = [{
        "fadeInSeconds": 1, "fadeOutSeconds": 1, "showSeconds": 2, "name": "Photo %d" % i,
        "scene": {"class": "DS_2D_Light", "pictureLink": {"file": names[i % count]},
                  "camera": {"motion": 1, "zoom": 120, "speed": 50}},
        "visualLayers": [], "soundLayers": [],
    } for i in range(args.slides)]
    with open(os.path.join(args.dir, "show.json"), "w") as out:
        json.dump({"header": "QLX v 4.0.0", "slides": slides, "audioFiles": []}, out, indent=1)


if __name__ == "__main__":
    main()

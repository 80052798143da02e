#!/usr/bin/env python3
"""Checks a capture of make_test_page.py's page: its size, the colour of every band (sampled in
the text-free right half near the band's top, middle and bottom) and the marker.

    check_bands.py IMAGE HEIGHT    prints one line: size, bands right, marker, verdict
Needs ImageMagick's convert and identify (with limits raised for tall images).
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_test_page import band_colour  # noqa: E402

TOLERANCE = 12  # JPEG and the 256-colour reduction move flat colours a little


def main(image, height):
    if not os.path.exists(image) or os.path.getsize(image) == 0:
        print("no output")
        return 1
    try:
        size = subprocess.run(["identify", "-format", "%w %h", image], check=True,
                              capture_output=True, text=True).stdout.split()
    except subprocess.CalledProcessError:
        print("unreadable output")
        return 1
    width, rows = int(size[0]), int(size[1])
    with tempfile.NamedTemporaryFile(suffix=".rgb") as raw:
        subprocess.run(["convert", image + "[0]", "-depth", "8", "rgb:" + raw.name], check=True)
        data = open(raw.name, "rb")

        def pixel(x, y):
            if x >= width or y >= rows:
                return None
            data.seek((y * width + x) * 3)
            return tuple(data.read(3))

        def near(seen, wanted):
            return seen is not None and all(abs(a - b) <= TOLERANCE for a, b in zip(seen, wanted))

        bands = height // 1000
        wrong = []
        for band in range(bands):
            wanted = band_colour(band)
            samples = [pixel(x, band * 1000 + dy) for x in (700, 900, 1100)
                       for dy in (20, 500, 980)]
            if not all(near(seen, wanted) for seen in samples):
                wrong.append(band)
        # The marker is a small area of its own colour: present when the corner is nearer to
        # magenta than to the band behind it (a 256-colour reduction may move its shade).
        corner = pixel(1200 - 20, height - 20)
        behind = band_colour(bands - 1)
        marker = corner is not None and sum((a - b) ** 2 for a, b in zip(corner, (255, 0, 255))) \
            < sum((a - b) ** 2 for a, b in zip(corner, behind))
    right = bands - len(wrong)
    ok = width >= 1200 and rows == height and not wrong and marker
    first = f" (wrong: {', '.join(map(str, wrong[:5]))}{'...' if len(wrong) > 5 else ''})" \
        if wrong else ""
    print(f"{width} x {rows}, bands right {right}/{bands}{first}, marker "
          f"{'yes' if marker else 'no'}: {'CORRECT' if ok else 'WRONG'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))

#!/usr/bin/env python3
"""Writes a 1,200 px wide test page of the given height: a colour band every 1,000 px with Latin
and Japanese text in its left half, and a 40 x 40 magenta marker at the bottom-right corner.

    make_test_page.py HEIGHT OUTPUT.html
"""
import sys

LATIN = ("The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor "
         "jugs. How vexingly quick daft zebras jump! ")
JAPANESE = ("いろはにほへと ちりぬるを わかよたれそ つねならむ。日本語の文章を含む帯です。"
            "全角の文字、カタカナ、漢字がここにあります。")


def band_colour(band):
    return (60 + band * 67 % 180, 60 + band * 113 % 180, 60 + band * 151 % 180)


def page(height):
    bands = []
    for band in range(height // 1000):
        r, g, b = band_colour(band)
        text = "".join(f"<p>{band}: {LATIN}{JAPANESE}</p>" for _ in range(6))
        bands.append(f'<div class="band" style="background:rgb({r},{g},{b})">{text}</div>')
    return ("<!doctype html><html><head><meta charset=\"utf-8\">"
            f"<title>Capture benchmark {height}</title><style>"
            "html,body{margin:0;padding:0}"
            "body{width:1200px;position:relative}"
            ".band{height:1000px;overflow:hidden;font:16px 'Noto Sans CJK JP',sans-serif}"
            ".band p{margin:0;padding:8px 16px;width:560px}"
            "#marker{position:absolute;right:0;bottom:0;width:40px;height:40px;"
            "background:#ff00ff}"
            "</style></head><body>" + "".join(bands) + '<div id="marker"></div></body></html>')


if __name__ == "__main__":
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(page(int(sys.argv[1])))

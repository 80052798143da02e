/*
 * Draws a page from top to bottom as a run of sections, each a header band followed by paragraphs
 * and an occasional photo. One random generator is passed down through the text drawing, so each
 * draw shifts all later ones: adding, removing or reordering a call to it changes the rest of the
 * page. All pixels are written through Canvas, which clips at the bitmap's edges, so the drawing
 * code may run past the bottom.
 */
#include "SyntheticPage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace orbisk::bench {

namespace {

using Color = std::array<int, 3>;  // red, green, blue

constexpr Color kWhite{255, 255, 255};
constexpr Color kText{34, 34, 34};
constexpr Color kLink{0, 0, 238};
constexpr std::array<Color, 4> kBands{{{32, 64, 160}, {0, 122, 94}, {178, 34, 52}, {60, 60, 70}}};
constexpr std::array<Color, 3> kTints{{{240, 244, 255}, {255, 248, 230}, {236, 248, 240}}};

class Canvas {
public:
    explicit Canvas(imaging::Bitmap& bitmap) : bitmap_(bitmap), step_(bitmap.BitsPerPixel() / 8) {}

    // Mixes ink into the pixel by coverage / outOf, rounded to nearest: text of 34 on white at 2
    // of 4 gives (255 * 2 + 34 * 2 + 2) / 4 = 145. Bytes lie as blue, green, red, hence 2 - c, and
    // a fourth byte is left as it was. The bitmap needs 24 or 32 bits per pixel, as three bytes
    // are written at each step.
    void Blend(int32_t x, int32_t y, const Color& ink, int coverage, int outOf) {
        if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height() || coverage == 0) {
            return;
        }
        uint8_t* p = bitmap_.ScanLine(y) + static_cast<ptrdiff_t>(x) * step_;
        for (int c = 0; c < 3; ++c) {
            const int under = p[2 - c];
            p[2 - c] = static_cast<uint8_t>(
                (under * (outOf - coverage) + ink[c] * coverage + outOf / 2) / outOf);
        }
    }

    void Fill(int32_t top, int32_t bottom, const Color& color) {
        for (int32_t y = std::max(top, 0); y < std::min(bottom, bitmap_.Height()); ++y) {
            for (int32_t x = 0; x < bitmap_.Width(); ++x) {
                Blend(x, y, color, 1, 1);
            }
        }
    }

    int32_t Width() const { return bitmap_.Width(); }

private:
    imaging::Bitmap& bitmap_;
    int step_;
};

// Glyph shapes from the bits of a glyph number, sampled 2 x 2 per pixel for anti-aliasing.
bool Inside(unsigned glyph, double u, double v, double w, double h, bool ascender) {
    const double top = ascender ? -4.0 : 0.0;
    if (v < top || v >= h || u < 0 || u >= w) {
        return false;
    }
    // Bits 1 and 2 are the left and right stems, 4, 8 and 16 the top, middle and bottom bars, 32 a
    // diagonal. Only the left stem and the thicker one of multiples of 7 reach above v = 0, into
    // the ascender. A glyph with none of these, such as 64, stays blank.
    return ((glyph & 1) && u >= 0.5 && u < 2.0) ||
           ((glyph & 2) && u >= w - 2.0 && u < w - 0.5 && v >= 0) ||
           ((glyph & 4) && v >= 0.5 && v < 2.0) || ((glyph & 8) && std::fabs(v - h / 2) < 0.75) ||
           ((glyph & 16) && v >= h - 2.0 && v < h - 0.5) ||
           ((glyph & 32) && v >= 0 && std::fabs(u - v * w / h) < 0.9) ||
           (glyph % 7 == 0 && u < 2.0);
}

void DrawGlyph(Canvas& canvas, int32_t x0, int32_t baseline, unsigned glyph, int width,
               const Color& ink) {
    const int xHeight = 9;
    const bool ascender = glyph % 5 == 0;
    // Samples lie at 0.25 and 0.75 of each pixel, giving a coverage of 0 to 4. A left stem from
    // 0.5 to 2.0 covers pixel 0 by half and pixel 1 fully, which makes the soft edge.
    for (int y = -5; y < xHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            int coverage = 0;
            for (int sy = 0; sy < 2; ++sy) {
                for (int sx = 0; sx < 2; ++sx) {
                    coverage += Inside(glyph, x + 0.25 + 0.5 * sx, y + 0.25 + 0.5 * sy, width - 1,
                                       xHeight, ascender);
                }
            }
            canvas.Blend(x0 + x, baseline - xHeight + y, ink, coverage, 4);
        }
    }
}

void DrawTextLine(Canvas& canvas, std::mt19937& random, int32_t baseline, int32_t left,
                  int32_t right, const Color& ink) {
    int32_t x = left;
    while (true) {
        const int letters = 2 + static_cast<int>(random() % 8);
        const bool link = random() % 9 == 0;
        const Color& color = link ? kLink : ink;
        int32_t wordStart = x;
        for (int i = 0; i < letters; ++i) {
            const int w = 5 + static_cast<int>(random() % 4);
            // The line ends at the first letter that does not fit, even within a word; a link cut
            // off here gets no underline.
            if (x + w > right) {
                return;
            }
            DrawGlyph(canvas, x, baseline, static_cast<unsigned>(random()), w, color);
            x += w + 1;
        }
        if (link) {
            for (int32_t u = wordStart; u < x - 1; ++u) {
                canvas.Blend(u, baseline + 2, color, 1, 1);
            }
        }
        x += 5;
    }
}

void DrawPhoto(Canvas& canvas, int32_t top, int32_t left, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width;
            const double fy = static_cast<double>(y) / height;
            // The sines keep red within 20 to 220, green within 50 to 230 and blue within 30 to
            // 190, so no clamping is needed.
            const Color c{static_cast<int>(120 + 100 * std::sin(6 * fx + 3 * fy)),
                          static_cast<int>(140 + 90 * std::cos(5 * fy - 2 * fx)),
                          static_cast<int>(110 + 80 * std::sin(9 * fx * fy + 1))};
            canvas.Blend(left + x, top + y, c, 1, 1);
        }
    }
}

}  // namespace

imaging::Bitmap MakeSyntheticPage(int32_t width, int32_t height, int bitsPerPixel) {
    imaging::Bitmap bitmap(width, height, bitsPerPixel);
    Canvas canvas(bitmap);
    canvas.Fill(0, height, kWhite);
    // A fixed seed, and the generator's output used directly with %: the standard fixes mt19937's
    // numbers, but not the results of its distributions, which can differ between libraries.
    std::mt19937 random(20261214);
    const int32_t margin = 40;
    int32_t y = 0;
    int section = 0;
    while (y < height) {
        // Header band with light text.
        const Color& band = kBands[static_cast<size_t>(section) % kBands.size()];
        canvas.Fill(y, y + 70, band);
        DrawTextLine(canvas, random, y + 45, margin, width / 2, kWhite);
        y += 90;
        // Body paragraphs, every other section on a tint.
        const int32_t sectionEnd = y + 1400 + static_cast<int32_t>(random() % 800);
        if (section % 2 == 1) {
            canvas.Fill(y, std::min(sectionEnd, height),
                        kTints[static_cast<size_t>(section) % kTints.size()]);
        }
        while (y + 22 < std::min(sectionEnd, height)) {
            // The draw comes first in the condition, so it is made whether or not the photo fits.
            // 260 is the photo's 240 rows and a gap of 20.
            if (random() % 40 == 0 && y + 260 < sectionEnd) {
                DrawPhoto(canvas, y, margin, std::min(360, width - 2 * margin), 240);
                y += 260;
                continue;
            }
            const int lines = 3 + static_cast<int>(random() % 8);
            // A paragraph's last line ends at a random point, which needs a width above the two
            // margins, 80 pixels. A paragraph cut off by the section's end has no such short line.
            for (int i = 0; i < lines && y + 22 < sectionEnd; ++i) {
                const int32_t right =
                    i + 1 == lines ? margin + static_cast<int32_t>(random() % (width - 2 * margin))
                                   : width - margin;
                DrawTextLine(canvas, random, y + 16, margin, right, kText);
                y += 22;
            }
            y += 14;
        }
        y = sectionEnd + 20;
        ++section;
    }
    return bitmap;
}

}  // namespace orbisk::bench

/*
 * Supplies the colours, geometry, enums and unit conversion that the report code shares. Positions
 * are kept as whole layout pixels, and ToDevice turns them into device pixels at the moment of
 * drawing. The enums state choices such as paper, alignment and print status, while the text flags
 * are plain bits to be combined.
 */
#pragma once

#include <cstdint>

namespace orbisk::report {

// Colours are 0xRRGGBB.
using ReportColor = std::uint32_t;
inline constexpr ReportColor kBlack = 0x000000;
inline constexpr ReportColor kWhite = 0xFFFFFF;
inline constexpr ReportColor kGray = 0x808080;
inline constexpr ReportColor kSilver = 0xC0C0C0;
inline constexpr ReportColor kBlue = 0x0000FF;
inline constexpr ReportColor kGreen = 0x008000;
// The window background colour of the desktop; report panels print on white paper.
inline constexpr ReportColor kWindow = 0xFFFFFF;

struct ReportPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ReportPoint&, const ReportPoint&) = default;
};

// Width is right - left, so right and bottom lie just past the area: 0 to 100 covers 100 pixels.
struct ReportRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Returns a moved copy; the rectangle itself stays as it is.
    ReportRect Offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    friend bool operator==(const ReportRect&, const ReportRect&) = default;
};

enum class PaperKind : std::uint8_t { None, A4, B4, B5, A3, A5 };
enum class PageOrientation : std::uint8_t { Portrait, Landscape };
enum class ElementAlign : std::uint8_t { None, Top, Bottom, Left, Right, Client };
// The order differs from ElementAlign, and ReportPanel::SetPlacement uses these values as table
// indexes, so a reordering has to be matched there.
enum class PanelAlign : std::uint8_t { Top, Left, Right, Bottom, Client };
enum class HorizontalAlign : std::uint8_t { Left, Right, Center };
enum class VerticalAlign : std::uint8_t { Top, Center, Bottom };
enum class LineStyle : std::uint8_t { None, Single, Half, Double };
enum class PrintStatus : std::uint8_t { Print = 0, LinesOnly = 1, Skip = 2 };
enum class GridDirection : std::uint8_t { Across, Down, AcrossToo };
enum class BrushStyle : std::uint8_t { Solid, Clear };
enum class PenStyle : std::uint8_t { Solid, Dot };

// Text drawing flags of ReportCanvas::DrawText, combined with |.
inline constexpr unsigned kTextLeft = 0;
inline constexpr unsigned kTextCenter = 1;
inline constexpr unsigned kTextRight = 2;
inline constexpr unsigned kTextWordBreak = 16;
inline constexpr unsigned kTextSingleLine = 32;
// Asks for the needed size instead of output; ReportText reads the height back from the
// rectangle's bottom.
inline constexpr unsigned kTextMeasure = 1024;

// Layout pixels per 100 mm.
inline constexpr int kLayoutPixelsPer100Mm = 378;

// A layout value in device pixels: truncated toward zero.
inline int ToDevice(double v, double scale) {
    // 99 at scale 6.25 is 618.75 and gives 618; -2 is -12.5 and gives -12.
    return static_cast<int>(v * scale);
}
inline ReportRect ToDevice(const ReportRect& r, double scale) {
    // Each edge is scaled on its own, so rectangles that share an edge still share it afterwards,
    // while equal widths may differ by a pixel. At scale 1.5, 1 to 2 becomes 1 to 3, and 2 to 3
    // becomes 3 to 4.
    return {ToDevice(r.left, scale), ToDevice(r.top, scale), ToDevice(r.right, scale),
            ToDevice(r.bottom, scale)};
}

}  // namespace orbisk::report

#pragma once

#include <cstdint>

namespace orbisk::report {

// Colours are 0xRRGGBB.
using ReportColor = std::uint32_t;
inline constexpr ReportColor clBlack = 0x000000;
inline constexpr ReportColor clWhite = 0xFFFFFF;
inline constexpr ReportColor clGray = 0x808080;
inline constexpr ReportColor clSilver = 0xC0C0C0;
inline constexpr ReportColor clBlue = 0x0000FF;
inline constexpr ReportColor clGreen = 0x008000;
// The window background colour of the desktop; report panels print on white paper.
inline constexpr ReportColor clWindow = 0xFFFFFF;

struct ReportPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ReportPoint&, const ReportPoint&) = default;
};

struct ReportRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    ReportRect Offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    friend bool operator==(const ReportRect&, const ReportRect&) = default;
};

enum class PaperKind : std::uint8_t { psNone, psA4, psB4, psB5, psA3, psA5 };
enum class PageOrientation : std::uint8_t { poPortrait, poLandscape };
enum class ElementAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class PanelAlign : std::uint8_t { laTop, laLeft, laRight, laBottom, laClient };
enum class HorizontalAlign : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class VerticalAlign : std::uint8_t { tlTop, tlCenter, tlBottom };
enum class LineStyle : std::uint8_t { lsNone, lsSingle, lsHalf, lsDouble };
enum class PrintStatus : std::uint8_t { pstPrint = 0, pstLinesOnly = 1, pstSkip = 2 };
enum class GridDirection : std::uint8_t { pdHorz, pdVert, pdHolz };
enum class BrushStyle : std::uint8_t { bsSolid, bsClear };
enum class PenStyle : std::uint8_t { psSolid, psDot };

// Text drawing flags, with the values of the Windows DrawText call.
inline constexpr unsigned DT_LEFT = 0;
inline constexpr unsigned DT_CENTER = 1;
inline constexpr unsigned DT_RIGHT = 2;
inline constexpr unsigned DT_WORDBREAK = 16;
inline constexpr unsigned DT_SINGLELINE = 32;
inline constexpr unsigned DT_CALCRECT = 1024;

// Layout pixels per 100 mm.
inline constexpr int kLayoutPixelsPer100Mm = 378;

// A layout value in device pixels: truncated toward zero.
inline int ToDevice(double v, double scale) {
    return static_cast<int>(v * scale);
}
inline ReportRect ToDevice(const ReportRect& r, double scale) {
    return {ToDevice(r.left, scale), ToDevice(r.top, scale), ToDevice(r.right, scale),
            ToDevice(r.bottom, scale)};
}

}  // namespace orbisk::report

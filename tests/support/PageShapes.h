#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PixelRuns.h"

// Pages built as today's sites are, in solid colours that a test finds in the capture: a landing
// page with viewport-sized sections, an application shell that scrolls an element instead of
// itself, and a page of blocks that fade in as they are scrolled to.
namespace orbisk::test::shapes {

constexpr int kBlockHeight = 1000;
constexpr int kHeader = 60;
constexpr int kBanner = 50;
constexpr uint32_t kHeaderColour = 0xff00ff;
constexpr uint32_t kHeroColour = 0x00ff00;
constexpr uint32_t kTallColour = 0xffff00;
constexpr uint32_t kScriptedColour = 0x00ffff;
constexpr uint32_t kBannerColour = 0xff0000;

inline uint32_t BlockColour(int block) {
    return uint32_t(((block * 37 + 11) % 256) << 16 | ((block * 91 + 50) % 256) << 8 |
                    (block * 173 + 100) % 256);
}

inline std::string Css(uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

inline std::string Blocks(int blocks, const std::string& style = {}) {
    std::string html;
    for (int block = 0; block < blocks; ++block) {
        html += "<div class=\"block\" style=\"height:" + std::to_string(kBlockHeight) +
                "px;background:" + Css(BlockColour(block)) + ";" + style + "\"></div>";
    }
    return html;
}

inline std::string Document(const std::string& title, const std::string& style,
                            const std::string& body) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>" + style + "</style></head><body>" + body + "</body></html>";
}

// A sticky header, a hero of 100vh, a section of min-height 100vh, a section a script sizes to
// half the window's height on every resize, the blocks, and a cookie banner fixed to the
// window's bottom. The root's data-resizes counts the resize events and data-tallest keeps the
// tallest innerHeight the page's scripts saw.
inline std::string LandingPage(int blocks) {
    return Document(
        "Landing",
        "body{margin:0}header{position:sticky;top:0;height:" + std::to_string(kHeader) +
            "px;background:" + Css(kHeaderColour) + ";z-index:2}.hero{height:100vh;background:" +
            Css(kHeroColour) + "}.tall{min-height:100vh;background:" + Css(kTallColour) +
            "}#scripted{background:" + Css(kScriptedColour) +
            "}#banner{position:fixed;left:0;right:0;bottom:0;height:" + std::to_string(kBanner) +
            "px;background:" + Css(kBannerColour) + ";z-index:3}",
        "<header></header><section class=\"hero\"></section><section class=\"tall\"></section>"
        "<section id=\"scripted\"></section>" +
            Blocks(blocks) +
            "<div id=\"banner\"></div><script>"
            "const seen = document.documentElement.dataset;"
            "seen.resizes = 0; seen.tallest = innerHeight;"
            "const watch = () => { seen.tallest = Math.max(seen.tallest, innerHeight); };"
            "const size = () => {"
            "  document.getElementById('scripted').style.height = Math.floor(innerHeight / 2) + "
            "'px';"
            "  watch();"
            "};"
            "addEventListener('resize', () => { ++seen.resizes; size(); });"
            "const everyFrame = () => { watch(); requestAnimationFrame(everyFrame); };"
            "size(); everyFrame();"
            "</script>");
}

// The rows of the landing page as a reader scrolling it in a window of that height sees them,
// in a column the banner crosses.
inline std::vector<PixelRun> LandingRuns(int windowHeight, int blocks) {
    const int h = windowHeight;
    std::vector<PixelRun> runs;
    AddRun(runs, 0, kHeader, kHeaderColour);
    AddRun(runs, kHeader, h - kBanner, kHeroColour);
    AddRun(runs, h - kBanner, h, kBannerColour);
    AddRun(runs, h, kHeader + h, kHeroColour);
    AddRun(runs, kHeader + h, kHeader + 2 * h, kTallColour);
    int top = kHeader + 2 * h;
    AddRun(runs, top, top + h / 2, kScriptedColour);
    top += h / 2;
    for (int block = 0; block < blocks; ++block, top += kBlockHeight) {
        AddRun(runs, top, top + kBlockHeight, BlockColour(block));
    }
    return runs;
}

}  // namespace orbisk::test::shapes

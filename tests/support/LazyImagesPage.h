#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "HttpServer.h"

namespace orbisk::test {

// A page whose images arrive only once they are scrolled to, each one a solid colour of its own
// that the loopback server sends late: images the engine loads lazily by itself, then images a
// script of the page loads when an IntersectionObserver sees them, then a lazily loaded frame
// showing a page of one colour, then one broken image. Every image and the frame lie at the top
// of a block of their own, one spacing apart, the body without margins.
struct LazyImagesPage {
    static constexpr int kLazy = 12;
    static constexpr int kObserved = 4;
    static constexpr int kFrame = kLazy + kObserved;     // counted as an image
    static constexpr int kImagesAndFrames = kFrame + 2;  // with the broken image
    static constexpr int kSpacing = 1500;
    static constexpr int kImageTop = 50;
    static constexpr int kImageWidth = 200;
    static constexpr int kImageHeight = 100;
    static constexpr int kDelayMs = 250;

    // The loading attribute of each image and frame, as the page has it.
    static constexpr const char* kLoadingAttributes =
        "Array.from(document.querySelectorAll('img, iframe'), e => e.getAttribute('loading'))"
        ".join()";

    // Gives each image of class "observed" its data-src once an IntersectionObserver sees it, as
    // pages that load their images late do.
    static constexpr const char* kObserverScript =
        "<script>"
        "const observer = new IntersectionObserver(entries => {"
        "  for (const entry of entries) {"
        "    if (entry.isIntersecting) {"
        "      entry.target.src = entry.target.dataset.src;"
        "      observer.unobserve(entry.target);"
        "    }"
        "  }"
        "});"
        "document.querySelectorAll('img.observed').forEach(i => observer.observe(i));"
        "</script>";

    static QRgb Colour(int image) {
        return qRgb((image * 67 + 30) % 256, (image * 29 + 200) % 256, (image * 151 + 90) % 256);
    }

    // Where the middle of the image's block of colour is.
    static QPoint Middle(int image) {
        return {kImageWidth / 2, image * kSpacing + kImageTop + kImageHeight / 2};
    }

    static QByteArray SolidPng(QRgb colour) {
        QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    // Serves the page at path and its images under prefix; the lazily loaded image named by
    // stuckImage (if any) answers only after stuckDelayMs.
    static void Serve(HttpServer& server, const QString& path, const QString& prefix,
                      int stuckImage = -1, int stuckDelayMs = 0) {
        QByteArray blocks;
        for (int i = 0; i < kLazy + kObserved; ++i) {
            const QString source = QString("%1/%2.png").arg(prefix).arg(i);
            HttpServer::Response response(SolidPng(Colour(i)), "image/png");
            response.delayMs = i == stuckImage ? stuckDelayMs : kDelayMs;
            server.Serve(source, response);
            // One of them spelt as pages may spell it, which must come back unchanged.
            const QByteArray loading = i == 3 ? "LAZY" : "lazy";
            const QByteArray where =
                i < kLazy ? "loading=\"" + loading + "\" src=\"" : "class=\"observed\" data-src=\"";
            blocks += "<div style=\"height:" + QByteArray::number(kSpacing - kImageTop) +
                      "px;padding-top:" + QByteArray::number(kImageTop) + "px\"><img " + where +
                      source.toUtf8() + "\" width=\"" + QByteArray::number(kImageWidth) +
                      "\" height=\"" + QByteArray::number(kImageHeight) +
                      "\" style=\"display:block\"></div>";
        }
        const QString frame = prefix + "/frame.html";
        HttpServer::Response framePage("<!doctype html><body style=\"margin:0;background:" +
                                       QColor(Colour(kFrame)).name().toUtf8() + "\"></body>");
        framePage.delayMs = kDelayMs;
        server.Serve(frame, framePage);
        blocks += "<div style=\"padding-top:" + QByteArray::number(kImageTop) +
                  "px\"><iframe loading=\"lazy\" src=\"" + frame.toUtf8() + "\" width=\"" +
                  QByteArray::number(kImageWidth) + "\" height=\"" +
                  QByteArray::number(kImageHeight) +
                  "\" style=\"display:block;border:0\"></iframe></div>";
        blocks += "<img loading=\"lazy\" src=\"" + prefix.toUtf8() + "/missing.png\">";
        server.ServeHtml(path,
                         "<!doctype html><html><head><meta charset=\"utf-8\"><title>Lazy</title>"
                         "<style>body{margin:0}</style></head><body>" +
                             blocks + kObserverScript + "</body></html>");
    }
};

}  // namespace orbisk::test

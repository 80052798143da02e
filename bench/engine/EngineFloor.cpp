// The least a capture with this browser engine can do: start the engine without a display, load
// one address into a view of the given width, take the first frame of the loaded page that reaches
// the view and save it as a PNG. Nothing of orbisk is used. Its time is the floor under any
// capture made with the engine on this machine, to set beside orbisk's and the peers' times.
//   orbisk_engine_floor ADDRESS OUTPUT.png [WIDTH]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

bool IsBlank(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [first](QRgb pixel) { return pixel != first; })) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orbisk_engine_floor ADDRESS OUTPUT.png [WIDTH]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    const int width = argc > 3 ? QString(argv[3]).toInt() : 1200;
    QWebEngineProfile profile;
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.resize(width, 768);
    view.show();
    int status = 1;
    // The view shows the loaded page once the engine's frame of it has reached the view: until
    // then a grab is blank. Each try waits for another frame; after five seconds the grab is saved
    // as it is.
    QElapsedTimer waited;
    std::function<void()> grabWhenDrawn = [&] {
        view.page()->runJavaScript("new Promise(r => requestAnimationFrame(r))",
                                   [&](const QVariant&) {
                                       const QImage shot = view.grab().toImage();
                                       if (!IsBlank(shot) || waited.elapsed() > 5000) {
                                           status = shot.save(argv[2], "PNG") ? 0 : 1;
                                           app.exit();
                                           return;
                                       }
                                       QTimer::singleShot(0, grabWhenDrawn);
                                   });
    };
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &app, [&](bool ok) {
        if (!ok) {
            app.exit();
            return;
        }
        waited.start();
        grabWhenDrawn();
    });
    view.load(QUrl::fromUserInput(argv[1]));
    app.exec();
    // As orbisk --capture does, the engine is not shut down once the file is written.
    std::_Exit(status);
}

#include "app/BrowserEngineSetup.h"

#include <QCoreApplication>

// The software scene graph draws enlarged views far beyond the GPU texture limit, and a larger
// tile budget keeps tall captures free of blank bands.
void PrepareBrowserEngine() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--force-gpu-mem-available-mb"))
        flags += " --force-gpu-mem-available-mb=2048";
    // Drawing a tall page is mostly rasterising; more threads than the default keep both cores
    // busy on small machines.
    if (!flags.contains("--num-raster-threads"))
        flags += " --num-raster-threads=4";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

#include "app/JapaneseLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/EngineMenuTranslator.h"

void PrepareJapaneseEngine() {
    // The engine's own texts in pages (form messages, its file button) follow --lang, which picks
    // qtwebengine_locales/ja.pak; the program's number and date formats stay the desktop's.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--lang"))
        flags += " --lang=ja";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void InstallJapaneseTranslations(QCoreApplication& application) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalog : {"qtbase_ja", "qtwebengine_ja"}) {
        auto* translator = new QTranslator(&application);
        if (translator->load(catalog, folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
    QCoreApplication::installTranslator(new EngineMenuTranslator(&application));
}

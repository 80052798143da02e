#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "GuiTest.h"
#include "app/BrowserEngineSetup.h"
#include "app/JapaneseLanguage.h"

namespace {

class DialogWatchEnd : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { orbisk::test::EndDialogWatches(); }
};

}  // namespace

// GUI tests share one application object and one browser engine. The engine keeps its profile
// data in a folder of the run's own. Listing the tests (CTest does, to learn them) needs neither,
// nor a display.
int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    testing::UnitTest::GetInstance()->listeners().Append(new DialogWatchEnd);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext=false");
    PrepareBrowserEngine();
    PrepareJapaneseEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orbisk");
    InstallJapaneseTranslations(app);
    return RUN_ALL_TESTS();
}

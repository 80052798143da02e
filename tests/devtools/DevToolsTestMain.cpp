#include <gtest/gtest.h>
#include <QCoreApplication>

// The test server's thread needs an application object for its event loop.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

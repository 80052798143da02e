/*
 * An empty argument counts as none; other text is passed on unchanged.
 */
#include "app/StartUp.h"

#include "app/MainWindow.h"

void OpenFirstPage(MainWindow& frame, const QString& firstArgument) {
    if (firstArgument.isEmpty()) {
        frame.OpenHomePage();
    } else {
        frame.OpenAddress(firstArgument);
    }
}

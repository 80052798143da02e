#pragma once

#include <QString>

class MainWindow;

// The last step of start-up: opens the first page of the run, the command-line argument when
// there is one, else the home page, each in a new browser window.
void OpenFirstPage(MainWindow& frame, const QString& firstArgument);

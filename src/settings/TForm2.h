#pragma once

#include <QDialog>

class NavigationCommands;

// The settings dialog: created once at start-up and kept hidden. Its creation opens the first page
// of the run.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(NavigationCommands& commands, const QString& firstArgument, QWidget* parent = nullptr);

private:
    void FormCreate(NavigationCommands& commands, const QString& firstArgument);
};

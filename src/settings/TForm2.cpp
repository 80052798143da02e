#include "TForm2.h"

#include "NavigationCommands.h"

TForm2::TForm2(NavigationCommands& commands, const QString& firstArgument, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("設定");
    FormCreate(commands, firstArgument);
}

void TForm2::FormCreate(NavigationCommands& commands, const QString& firstArgument) {
    if (!firstArgument.isEmpty()) {
        commands.MoveTo(firstArgument);
    } else {
        commands.Home();
    }
}

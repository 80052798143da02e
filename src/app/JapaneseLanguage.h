#pragma once

class QCoreApplication;

// Orbisk speaks Japanese whatever the desktop's language: these make Qt's own dialogs and the
// browser engine's menus speak it too.

// Before the application object exists: the engine reads its language when it starts.
void PrepareJapaneseEngine();
// Once the application object exists: Qt's translations from the system's Qt translation folder
// (without them installed, Qt's texts stay in English) and the program's own for the engine's
// context menu.
void InstallJapaneseTranslations(QCoreApplication& application);

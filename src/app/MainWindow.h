#pragma once

#include <QMainWindow>

#include "app/FrameActions.h"
#include "app/FrameToolbar.h"
#include "app/ToolbarIcons.h"
#include "settings/core/SettingsStore.h"

class BrowserWindow;
class FavoritesPanel;
class PageCommands;
class ProxySwitch;
class QLineEdit;
class QSplitter;
class QWebEngineProfile;
class SettingsDialog;
class SettingsModel;
class WindowTabs;

// The frame window: menus, the toolbar with the address box, the favorites panel, and the browser
// windows with their tab row. Opening pages and the commands on the frame itself live here; the
// windows and tabs, and the commands on the active page, have classes of their own.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(orbisk::settings::SettingsStore store, QWidget* parent = nullptr);
    ~MainWindow() override;

    const orbisk::settings::SettingsStore& Store() const { return store_; }

    // The settings the commands read, loaded from the store when the frame is made.
    SettingsModel& Settings() const { return *settings_; }
    // The dialog that edits them, shown by the settings command. Set once at start-up, before
    // the first page opens.
    void SetSettingsDialog(SettingsDialog* dialog) { settingsDialog_ = dialog; }
    SettingsDialog* SettingsWindow() const { return settingsDialog_; }

    // Puts the address into the address box and opens it, as typing it and pressing Enter does.
    void OpenAddress(const QString& address);
    void OpenTypedAddress();
    void OpenHomePage();

    // Ends the program on a termination signal, whatever the settings file does: the window's
    // placement is written once, what could not be written is said on standard error (nobody
    // may be there to answer a message), and the program exits with 128 + the signal's number.
    void EndOnSignal(int signal);

    const FrameActions& Actions() const { return actions_; }
    QLineEdit* AddressBox() const { return addressBox_; }
    FrameToolbar* ToolBar() const { return toolBar_; }
    FavoritesPanel* Favorites() const { return favorites_; }
    QSplitter* Splitter() const { return splitter_; }
    WindowTabs& Tabs() const { return *tabs_; }
    PageCommands& Pages() const { return *pages_; }

    // The frame offers no menu of its own that would hide its toolbar and with it the address
    // box; the toolbar's secondary-button menu is the quick format switch.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateClientArea();
    void CreateFormatMenu();
    void ConnectCommands();
    void AssignKeys();
    void RestorePlacement();
    void ReportUnreadableSettings(const QString& failure);
    void SavePlacement();
    void ApplyProxyChoice();
    void ShowProxyProblem();
    void EnablePageCommands();
    void GoBack();
    void GoForward();
    void Reload();
    void StopLoading();
    void CloseActiveWindow();
    void FindInActivePage();
    void SelectAddress();
    void ShowAbout();
    void SetOuterWidth(int outerWidth);
    void OpenLocalFile();
    void ShowSettings();
    void OpenFavorite(const QString& url);

    orbisk::settings::SettingsStore store_;
    ToolbarIcons icons_;
    QWebEngineProfile* profile_;
    ProxySwitch* proxySwitch_;
    SettingsModel* settings_;
    SettingsDialog* settingsDialog_ = nullptr;
    FrameActions actions_;
    FrameToolbar* toolBar_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QSplitter* splitter_ = nullptr;
    FavoritesPanel* favorites_ = nullptr;
    WindowTabs* tabs_ = nullptr;
    PageCommands* pages_ = nullptr;
};

/*
 * Gathers the commands, the shared controls and the browser windows in one QMainWindow, which can
 * also be driven through NavigationCommands. The constructor takes the settings store, and
 * SetSettingsDialog adds the dialog afterwards, so the two reach the window at different times.
 * Commands and controls are public, while the steps that build the window, read and write the INI
 * values and keep the tabs are private. The capture command and both printers belong to the window
 * through unique_ptr; controls and browser windows are held as plain or guarded pointers.
 */
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "ImageList.h"
#include "NavigationCommands.h"
#include "TIniQZ.h"

class QAction;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTabBar;
class QToolBar;
class QTreeWidgetItem;
class QWebEngineProfile;
class ProxySelection;
class QRadioButton;
namespace orbisk::capture {
class CaptureCommand;
struct CaptureSettings;
}  // namespace orbisk::capture
namespace orbisk::print {
class ImagePrinter;
class WebPagePrinter;
}  // namespace orbisk::print
class TFavoritesTree;
class TForm2;
class TIEWindow;

// The frame window: menus, toolbar with the address box, the tab row with one tab per browser
// window, and the area the browser windows live in. State other windows share lives in these
// controls.
class TMainForm : public QMainWindow, public NavigationCommands {
    Q_OBJECT
public:
    explicit TMainForm(orbisk::settings::TIniQZ iniStore, QWidget* parent = nullptr);
    // Declared here and defined where CaptureCommand, ImagePrinter and WebPagePrinter are complete
    // types: the unique_ptr members cannot delete a class that is only forward-declared.
    ~TMainForm() override;

    // The reference points into this window, so it must not be kept longer than the window lives.
    const orbisk::settings::TIniQZ& IniQZ1() const { return iniQZ1_; }

    // The settings dialog, whose controls the commands read. Set once at start-up, before the
    // first page opens.
    void SetSettingsDialog(TForm2* form2) { form2_ = form2; }
    // Null until SetSettingsDialog has been called.
    TForm2* Form2() const { return form2_; }

    // Browser windows, the tab list and the active page.
    TIEWindow* OpenInNewWindow(const QString& address);
    // The list is returned by value: windows opened or closed later do not change a list already
    // taken, so take a new one after either.
    QList<TIEWindow*> BrowserWindows() const;
    TIEWindow* ActiveBrowserWindow() const;
    TIEWindow* TabWindow(int index) const;
    int TabIndexOf(const TIEWindow* window) const;
    QString TabCaption(int index) const;
    QString ActiveLocationName() const;
    QString ActiveLocationURL() const;
    bool IsBlankTab() const;

    // Commands.
    void T_MoveClick();
    void T_HomeClick();
    void T_BackClick();
    void T_ForwardClick();
    void T_RefreshClick();
    void T_StopClick();
    void FileCloseItemClick();
    void FileExit1Execute();
    void HelpAbout1Execute();
    void N800px1Click();
    void N1024pxA1Click();
    void O1Click();
    void T_CaptureClick();
    void C1Click();
    void Print1Click();
    void T_printClick();
    void Print2Click();
    void T_Print_WClick();
    void PopupMenu1Popup();
    void S2Click();
    void T_FavoritesClick();
    void ToolButton3Click();

    // These two overrides let code that holds just a NavigationCommands reference steer the frame
    // without knowing this class.
    void MoveTo(const QString& address) override;
    void Home() override;

    // Controls.
    QToolBar* ToolBar1;
    // The control pointers have no initial value in the class, so none may be read before it has
    // been assigned.
    QLineEdit* Edit1;
    QTabBar* TabControl1;
    QMdiArea* ClientArea;
    QSplitter* Splitter1;
    QWidget* Panel2;
    TFavoritesTree* FavoritesTree1;
    QMenu* File1;
    QMenu* S1;
    QMenu* Window1;
    QMenu* Help1;
    QAction *O1, *C1, *Print1, *Print2, *FileCloseItem, *FileExitItem, *F1;
    QAction *N800px1, *N1024pxA1, *S2, *HelpAboutItem;
    QAction *WindowCascade1, *WindowTileHorizontal1, *WindowTileVertical1, *WindowMinimizeAll1,
        *WindowArrangeAll1;
    QAction *T_Back, *T_Forward, *T_Home, *T_Refresh, *T_Stop, *T_Favorites, *T_Move, *T_Capture,
        *T_Print, *T_Print_W;
    QAction* ToolButton3;
    QMenu* PopupMenu1;
    QAction *BMPB1, *N1, *PNGP1, *N4;

    // The printers keep the printer and paper last chosen for the rest of the run.
    orbisk::print::ImagePrinter& ImagePrinter() { return *imagePrinter_; }
    // The type is written in full because inside this class the method's name hides the class
    // name. The pointer is dereferenced unchecked, so the printer must exist by the first call.
    orbisk::print::WebPagePrinter& WebPagePrinter() { return *webPrinter_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Sees events just for objects this window was installed on as a filter; returning true keeps
    // the event from the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateClientArea();
    void CreatePopupMenu();
    void SwitchFormat(QRadioButton* format);
    // The forward declaration is enough to declare this return by value, but the definition and
    // each caller need the full CaptureSettings.
    orbisk::capture::CaptureSettings CaptureSettingsNow() const;
    void ShowStatusText(const QString& text);
    void FormCreate();
    void IniLoad();
    void IniSave();
    void FormActivate();
    void ApplyProxyChoice();
    void ToolBar1Resize();
    void FavoritesTree1Navigate(const QString& url);
    void FavoritesTree1NodeAdded(QTreeWidgetItem* node);
    void TabControl1MouseDown(QMouseEvent* event);
    void SetWidthTo(int outerWidth);

    TIEWindow* CreateBrowserWindow();
    void AppendTab(TIEWindow* window);
    void SubWindowActivated(QMdiSubWindow* subWindow);
    void BrowserWindowActivated(TIEWindow* window);
    void BrowserWindowClosing(TIEWindow* window);
    void SetTabCaption(TIEWindow* window, const QString& title);
    void EnablePageCommands();
    void RefreshWindowMenu();
    void TileWindows(bool sideBySide);
    void ArrangeIcons();

    // Members are built in this order and destroyed in reverse, so the store outlives the command
    // and the printers declared below it. All of them go before QMainWindow deletes the child
    // widgets.
    orbisk::settings::TIniQZ iniQZ1_;
    ImageList imageList1_;
    QWebEngineProfile* profile_;
    ProxySelection* proxySelection_;
    TForm2* form2_ = nullptr;
    std::unique_ptr<orbisk::capture::CaptureCommand> captureCommand_;
    std::unique_ptr<orbisk::print::ImagePrinter> imagePrinter_;
    std::unique_ptr<orbisk::print::WebPagePrinter> webPrinter_;
    QString homePage_;
    // A QPointer turns null when its window is destroyed, so a comparison with it cannot match a
    // window that is gone.
    QPointer<TIEWindow> lastActivated_;
    QList<QAction*> windowListActions_;
};

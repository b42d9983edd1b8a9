#pragma once
#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <map>
#include <optional>
#include <string>

#include "commands/family.h"
#include "platform/canvas.h"

class QAction;
class QLabel;
class QMenuBar;
class QMimeData;
class QStatusBar;
class QTimer;

namespace tarnwick {

class SelectionListBox;

// The program's one window: a dialog with the File menu and one menu per family, a list box
// of the members of the file last opened, room for the previews, which draw into the
// window's canvas, and a status line below them that says what the last command did. A file
// dropped on the window opens as its family's Open would open it.
class CTarnwickDlg : public QDialog {
    Q_OBJECT

public:
    explicit CTarnwickDlg(QWidget* parent = nullptr);
    ~CTarnwickDlg() override;

    // Runs the command of a menu item, as choosing it does; a disabled item does nothing.
    void RunMenuCommand(int command);
    void SetViewMode(int viewMode);
    // Starts window timer `id`; a timer already running restarts with the new period.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    // Opens a file named on the command line or dropped on the window with the family its
    // name says, as that family's Open does once the file is chosen.
    void OpenFile(const std::wstring& path);
    // Opens `path` as soon as the window is shown.
    void OpenWhenShown(const std::wstring& path) { fileToOpenWhenShown_ = path; }

    // What the user and the tests can see.
    int ViewMode() const { return m_nViewMode; }
    int LastSelection() const { return m_nLastSel; }
    int RepeatCount() const { return m_nRepeatCount; }
    unsigned MenuItemState(int command) const;
    QAction* CommandAction(int command) const;
    QMenuBar* MenuBar() const { return menuBar_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    // The whole text of the status line.
    const QString& StatusText() const { return statusText_; }
    SelectionListBox* ListBox() const { return listBox_; }
    QStringList ListItems() const;
    Canvas& WindowCanvas() { return canvas_; }
    bool IsTimerRunning(int id) const;
    int TimerInterval(int id) const;
    // The client area below the menu bar, in pixels, as the template sizes it.
    static QSize TemplateClientSize();

protected:
    bool OnInitDialog();
    void OnFileExit();
    void OnSelchangeList();
    void OnTimer(int id);

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void EnableMenuItem(int command, unsigned state);
    void RedrawWindow();
    void UpdateCanvasGeometry();
    void FillList(const std::vector<std::wstring>& items);

    // The handlers of the family menus; every family's Open, Extract and Rebuild run here.
    // Each returns false when the command failed, and says on the status line what it did.
    bool OnFamilyOpen(const Family& family);
    bool OnFamilyExtract(const Family& family);
    bool OnFamilyRebuild(const Family& family);
    // The rest of Open, once the file is chosen.
    bool OpenChosenFile(const Family& family, const std::wstring& path);
    void SetStatus(const QString& text);
    static std::optional<std::wstring> DroppedFile(const QMimeData* data);

    QIcon m_hIcon;
    int m_nViewMode = 0;
    int m_nLastSel = -1;
    int m_nRepeatCount = 0;

    QMenuBar* menuBar_ = nullptr;
    SelectionListBox* listBox_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QString statusText_;
    // The file last opened, which a Rebuild writes anew.
    std::wstring openedFile_;
    std::optional<std::wstring> fileToOpenWhenShown_;
    std::map<int, QAction*> actions_;
    std::map<int, unsigned> menuStates_;
    std::map<int, QTimer*> timers_;
    Canvas canvas_;
};

}  // namespace tarnwick

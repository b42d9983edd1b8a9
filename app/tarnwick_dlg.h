#pragma once
#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <map>

#include "commands/family.h"
#include "platform/canvas.h"

class QAction;
class QMenuBar;
class QTimer;

namespace tarnwick {

class SelectionListBox;

// The program's one window: a dialog with the File menu and one menu per family, a list box
// of the members of the file last opened, and room for the previews, which draw into the
// window's canvas.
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

    // What the user and the tests can see.
    int ViewMode() const { return m_nViewMode; }
    int LastSelection() const { return m_nLastSel; }
    int RepeatCount() const { return m_nRepeatCount; }
    unsigned MenuItemState(int command) const;
    QAction* CommandAction(int command) const;
    QMenuBar* MenuBar() const { return menuBar_; }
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

private:
    void BuildMenu();
    void EnableMenuItem(int command, unsigned state);
    void RedrawWindow();
    void UpdateCanvasGeometry();
    void FillList(const Family& family);

    // The handlers of the family menus; every family's Open, Extract and Rebuild run here.
    void OnFamilyOpen(const Family& family);
    void OnFamilyExtract(const Family& family);
    void OnFamilyRebuild(const Family& family);

    QIcon m_hIcon;
    int m_nViewMode = 0;
    int m_nLastSel = -1;
    int m_nRepeatCount = 0;

    QMenuBar* menuBar_ = nullptr;
    SelectionListBox* listBox_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, unsigned> menuStates_;
    std::map<int, QTimer*> timers_;
    Canvas canvas_;
};

}  // namespace tarnwick

#pragma once
#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dialog/dialog_window.h"
#include "dialog/main_dialog.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QMimeData;
class QSplitter;
class QStatusBar;
class QTimer;

namespace tarnwick {

class MemberTableView;
class PreviewPaneWidget;
class ProgressWindow;

// The program's one window on Qt: the menus; the filter field over the member table and the
// previews' pane beside it, split by a bar the user moves; and a status line below them. It
// can be resized and maximised, never below the template's size. It shows what the dialog's
// behaviour (MainDialog) tells it and forwards every user action to it, a file dropped on the
// window included.
class CTarnwickDlg : public QDialog, private DialogWindow {
    Q_OBJECT

public:
    explicit CTarnwickDlg(QWidget* parent = nullptr);
    ~CTarnwickDlg() override;

    MainDialog& Behaviour() { return *dialog_; }
    // Runs the command of a menu item, as choosing it does.
    void RunMenuCommand(int command) { dialog_->OnCommand(command); }
    // Opens `path` as soon as the window is shown.
    void OpenWhenShown(const std::wstring& path) { fileToOpenWhenShown_ = path; }

    // What the tests look at.
    QAction* CommandAction(int command) const;
    // The list's context menu as it would show now over shown row `row`; each action carries
    // its command.
    QMenu* MemberMenu(int row);
    QMenuBar* MenuBar() const { return menuBar_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    QString StatusLabelText() const;
    MemberTableView* ListBox() const { return listBox_; }
    QLineEdit* FilterField() const { return filterField_; }
    PreviewPaneWidget* PreviewPane() const { return previewPane_; }
    QSplitter* Splitter() const { return splitter_; }
    // The name column of the rows shown, top to bottom.
    QStringList ListItems() const;
    // The progress window of the command that runs; null when none has run yet.
    ProgressWindow* Progress() const { return progress_; }
    bool IsTimerRunning(int id) const;
    int TimerInterval(int id) const;
    // The client area below the menu bar, in pixels, as the template sizes it: the window is
    // never smaller.
    static QSize TemplateClientSize();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowMenuState(int command, unsigned state) override;
    void ShowListRows(const MemberTable& table) override;
    void ShowStatusText(const std::wstring& text) override;
    void ShowTitle(const std::wstring& title) override;
    void StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;
    void RepaintCanvas() override;
    void ShowBusy(bool busy) override;
    bool IsMinimised() const override;
    void EndDialog(int code) override;
    void ShowProgress(const std::wstring& title, const std::wstring& text, int percent) override;
    void HideProgress() override;

    void BuildMenu();
    // The list's context menu at `position` of the list, over the row there. The command
    // chosen runs once the menu is gone.
    void ShowMemberMenu(const QPoint& position);
    void ReportSelection();
    static std::vector<std::wstring> DroppedFiles(const QMimeData* data);

    QIcon m_hIcon;
    QMenuBar* menuBar_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    MemberTableView* listBox_ = nullptr;
    PreviewPaneWidget* previewPane_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    std::optional<std::wstring> fileToOpenWhenShown_;
    std::map<int, QAction*> actions_;
    std::map<int, QTimer*> timers_;
    ProgressWindow* progress_ = nullptr;
    std::unique_ptr<MainDialog> dialog_;
};

}  // namespace tarnwick

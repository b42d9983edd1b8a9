/*
 * Builds the main window and stands between Qt and MainDialog: widget events become calls on
 * dialog_, which acts on the window through the DialogWindow interface. The constructor makes the
 * menu, list, pane and status line first, then MainDialog, then the connections that need it. Work
 * that may open windows of its own, such as opening dropped files or running a context-menu
 * command, is put off with a zero timer until the current event is over. Those timers are tied to
 * this window, so they do not fire once it is gone. actions_ and timers_ find the menu actions and
 * timers by their numbers.
 */
#include "app/tarnwick_dlg.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/member_table_view.h"
#include "app/preview_pane_widget.h"
#include "app/progress_window.h"
#include "commands/menu_commands.h"
#include "dialog/dialog_units.h"
#include "dialog/menu_bar.h"
#include "platform/user_interface.h"
#include "resources/app_icon.h"
#include "resources/resource.h"

namespace tarnwick {

namespace {
QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }
}  // namespace

CTarnwickDlg::CTarnwickDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_hIcon(MakeAppIcon()) {
    setWindowTitle(QString::fromWCharArray(kProgramTitle));
    setWindowIcon(m_hIcon);
    BuildMenu();
    // The template's margins around the list: 7 dialog units left, right and above it.
    const int margin = DluToPixelsX(resource::kListLeftDlu);
    const int marginY = DluToPixelsY(resource::kListTopDlu);
    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(margin, marginY, 0, marginY);
    listLayout->setSpacing(DluToPixelsY(2));
    filterField_ = new QLineEdit(listSide);
    filterField_->setObjectName(QStringLiteral("filter"));
    filterField_->setPlaceholderText(QStringLiteral("Filter"));
    filterField_->setClearButtonEnabled(true);
    listBox_ = new MemberTableView(listSide);
    listBox_->setObjectName(QStringLiteral("list%1").arg(resource::kListBox));
    listLayout->addWidget(filterField_);
    listLayout->addWidget(listBox_, 1);
    previewPane_ = new PreviewPaneWidget(this);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(margin);
    splitter_->addWidget(listSide);
    splitter_->addWidget(previewPane_);
    // The list keeps the template's width, the pane takes what the window grows by.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // The user may drag the splitter until the list is half the template's width.
    listSide->setMinimumWidth(margin + DluToPixelsX(resource::kListWidthDlu) / 2);
    previewPane_->setMinimumWidth(DluToPixelsX(resource::kListWidthDlu));
    const int listSideWidth = margin + DluToPixelsX(resource::kListWidthDlu);
    // The pane gets what remains of the template's width after the list side and the handle, which
    // is as wide as the margin.
    splitter_->setSizes({listSideWidth, TemplateClientSize().width() - listSideWidth - margin});
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(true);
    statusLabel_ = new QLabel(statusBar_);
    statusLabel_->setMinimumWidth(1);
    statusBar_->addWidget(statusLabel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(splitter_, 1);
    layout->addWidget(statusBar_);
    // The menu and the status line are added to the template's height, so the space between them
    // is never smaller than the template asks for.
    const QSize smallest(TemplateClientSize().width(),
                         menuBar_->sizeHint().height() + TemplateClientSize().height() + statusBar_->sizeHint().height());
    setMinimumSize(smallest);
    resize(smallest);
    setSizeGripEnabled(false);
    setAcceptDrops(true);
    // Made after the widgets, as it is handed this window and can call back into them. The
    // connections below follow it because their handlers use dialog_.
    dialog_ = std::make_unique<MainDialog>(static_cast<DialogWindow&>(*this));
    // The canvas gets the window's own colour as its background, so what it draws blends with the
    // pane around it.
    dialog_->WindowCanvas().SetBackgroundColor(palette().color(QPalette::Window).rgb());
    previewPane_->SetDialog(dialog_.get());
    connect(listBox_, &MemberTableView::userSelected, this, &CTarnwickDlg::ReportSelection);
    connect(listBox_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { dialog_->OnSortColumn(static_cast<MemberColumn>(section)); });
    connect(filterField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { dialog_->OnFilterText(text.toStdWString()); });
    // The edit runs from the event loop, once the list has handled the clicks.
    connect(listBox_, &MemberTableView::rowDoubleClicked, this,
            [this](int row) { QTimer::singleShot(0, this, [this, row] { dialog_->OnDoubleClickRow(row); }); });
    listBox_->SetDragOut([this] {
        QStringList files;
        for (const std::wstring& file : dialog_->OnDragOutRows(listBox_->SelectedRows())) files << ToQString(file);
        return files;
    });
    listBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listBox_, &QWidget::customContextMenuRequested, this, &CTarnwickDlg::ShowMemberMenu);
    listBox_->setFocus();
}

// Hands over all selected rows together with the one selected last, which is -1 when the current
// row is not selected.
void CTarnwickDlg::ReportSelection() { dialog_->OnSelectRows(listBox_->SelectedRows(), listBox_->SelectedRow()); }

// Builds the context menu for a shown row, or for none with -1. Each action carries its command
// number as data, which ShowMemberMenu reads back. The caller deletes the menu; otherwise it would
// stay until the window goes.
QMenu* CTarnwickDlg::MemberMenu(int row) {
    auto* menu = new QMenu(this);
    const int member = dialog_->Table().MemberAt(row);
    for (const MenuItemLayout& item : MemberMenuLayout()) {
        QAction* action = menu->addAction(QString::fromWCharArray(item.text));
        action->setData(item.command);
        action->setEnabled(dialog_->MemberCommandEnabled(item.command, member));
    }
    return menu;
}

void CTarnwickDlg::ShowMemberMenu(const QPoint& position) {
    const QModelIndex index = listBox_->indexAt(position);
    // The member is looked up before the menu opens, as the menu runs an event loop of its own and
    // the rows may change meanwhile. The command then acts on the member that was clicked,
    // whatever row it has by then.
    const int member = dialog_->Table().MemberAt(index.isValid() ? index.row() : -1);
    QMenu* menu = MemberMenu(index.isValid() ? index.row() : -1);
    const QAction* chosen = menu->exec(listBox_->viewport()->mapToGlobal(position));
    // Read before the menu is deleted, since the action goes with it. 0 stands for a menu closed
    // without a choice, so no command may have that number.
    const int command = chosen != nullptr ? chosen->data().toInt() : 0;
    delete menu;
    // The command runs from the event loop, outside every handler of the menu and the list:
    // it may stop the sound and open dialogs of its own.
    if (command != 0) QTimer::singleShot(0, this, [this, command, member] { dialog_->OnMemberCommand(command, member); });
}

void CTarnwickDlg::ShowTitle(const std::wstring& title) { setWindowTitle(ToQString(title)); }

CTarnwickDlg::~CTarnwickDlg() = default;

QSize CTarnwickDlg::TemplateClientSize() {
    return {DluToPixelsX(resource::kDialogWidthDlu), DluToPixelsY(resource::kDialogHeightDlu)};
}

// Turns the menu layouts into actions, with the work menu last, and files each action under its
// command in actions_. ShowMenuState relies on that entry, so this runs before MainDialog exists.
void CTarnwickDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    // Keeps the menu inside the window on platforms with a shared menu bar too; the smallest
    // window height counts on it being there.
    menuBar_->setNativeMenuBar(false);
    std::vector<MenuPopupLayout> popups = MenuBarLayout();
    popups.push_back(WorkMenuLayout());
    for (const MenuPopupLayout& popup : popups) {
        QMenu* menu = menuBar_->addMenu(QString::fromWCharArray(popup.title));
        for (const MenuItemLayout& item : popup.items) {
            QAction* action = menu->addAction(QString::fromWCharArray(item.text));
            action->setData(item.command);
            action->setEnabled(item.initialState == kMenuEnabled);
            action->setCheckable(item.checkable);
            // Qt has already flipped the tick of a checkable action when this arrives;
            // ShowMenuState is what sets it to the program's state.
            connect(action, &QAction::triggered, this, [this, command = item.command] { RunMenuCommand(command); });
            actions_[item.command] = action;
        }
    }
}

// The state combines an enabling value with the kMenuChecked bit, so the bit is masked out before
// the comparison: kMenuEnabled with kMenuChecked gives an enabled, ticked item. The command must
// be one that BuildMenu added, as at() throws for an unknown one, where CommandAction returns
// null.
void CTarnwickDlg::ShowMenuState(int command, unsigned state) {
    // Qt draws disabled and greyed alike.
    QAction* action = actions_.at(command);
    action->setEnabled((state & ~kMenuChecked) == kMenuEnabled);
    if (action->isCheckable()) action->setChecked((state & kMenuChecked) != 0);
}

QAction* CTarnwickDlg::CommandAction(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void CTarnwickDlg::ShowListRows(const MemberTable& table) { listBox_->Show(table); }

// Reads the first column back from the model, so it gives the rows as the list shows them, in
// their present order.
QStringList CTarnwickDlg::ListItems() const {
    QStringList items;
    const QAbstractItemModel* model = listBox_->model();
    for (int row = 0; row < model->rowCount(); ++row) items << model->index(row, 0).data().toString();
    return items;
}

void CTarnwickDlg::ShowStatusText(const std::wstring& text) {
    const QString whole = ToQString(text);
    // A long path gives way in its middle; the whole text shows as the tip.
    statusLabel_->setText(statusLabel_->fontMetrics().elidedText(whole, Qt::ElideMiddle, statusBar_->width() - 16));
    // The tip is also where the whole text is kept: the label may hold a shortened one, so
    // resizeEvent takes the text from here to shorten it afresh. Without it, a window made narrow
    // and then wide again would keep the dots.
    statusLabel_->setToolTip(whole);
}

QString CTarnwickDlg::StatusLabelText() const { return statusLabel_->toolTip(); }

void CTarnwickDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The status line gives way anew for its new width.
    ShowStatusText(StatusLabelText().toStdWString());
}

// Each number has one repeating timer, made at its first start and used again afterwards. Starting
// one that runs already begins its interval anew with the given length.
void CTarnwickDlg::StartTimer(int id, int milliseconds) {
    // A reference into the map, so the timer made below is stored there; a new number starts out
    // as null.
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { dialog_->OnTimer(id); });
    }
    timer->start(milliseconds);
}

void CTarnwickDlg::StopTimer(int id) {
    const auto it = timers_.find(id);
    // The timer stays in the map, so TimerInterval still gives its last interval after a stop. A
    // number never started is passed over.
    if (it != timers_.end()) it->second->stop();
}

bool CTarnwickDlg::IsTimerRunning(int id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int CTarnwickDlg::TimerInterval(int id) const {
    const auto it = timers_.find(id);
    // 0 means that this timer was never started.
    return it == timers_.end() ? 0 : it->second->interval();
}

// repaint draws before it returns, where update would wait for the event loop.
void CTarnwickDlg::RepaintCanvas() { previewPane_->repaint(); }

void CTarnwickDlg::ShowBusy(bool busy) {
    if (busy) {
        // Qt stacks override cursors, so each call with true needs one with false; two starts and
        // one end would leave the wait cursor up.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool CTarnwickDlg::IsMinimised() const { return isMinimized(); }

// Ends the exec() that CTarnwickApp::InitInstance waits in.
void CTarnwickDlg::EndDialog(int code) { done(code); }

void CTarnwickDlg::ShowProgress(const std::wstring& title, const std::wstring& text, int percent) {
    // Made at the first report and kept for later commands; this window owns it.
    if (progress_ == nullptr) progress_ = new ProgressWindow(this, [this] { dialog_->OnCancelWork(); });
    progress_->Show(ToQString(title), ToQString(text), percent);
}

void CTarnwickDlg::HideProgress() {
    // A command that ended before its first report has no window to hide.
    if (progress_ != nullptr) progress_->hide();
}

void CTarnwickDlg::closeEvent(QCloseEvent* event) {
    // A command that runs ends at its next member first, and says what it did.
    dialog_->OnClosing();
    QDialog::closeEvent(event);
}

// Gives the local paths in the order they were dropped. Web links are left out, so a drop of one
// file and one link gives one path, and data without any addresses gives none.
std::vector<std::wstring> CTarnwickDlg::DroppedFiles(const QMimeData* data) {
    std::vector<std::wstring> files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdWString());
    }
    return files;
}

void CTarnwickDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Left unaccepted, the drag is refused and no drop follows, so text or a web link shows as not
    // droppable.
    if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void CTarnwickDlg::dropEvent(QDropEvent* event) {
    // The paths are copied out now because the event's data does not last beyond the drop, while
    // the opening runs after it.
    std::vector<std::wstring> files = DroppedFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    // Opened once the drop is over, so that the program the files came from isn't kept
    // waiting while a message box is up.
    QTimer::singleShot(0, this, [this, files = std::move(files)] { dialog_->OnDropFiles(files); });
}

// The same event comes when the window loses the focus, hence the test for being active: only
// gaining it makes the dialog look again.
void CTarnwickDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Back from another program, perhaps the one that changed the loose files: looked at from
    // the event loop, outside the window system's handling of the activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QTimer::singleShot(0, this, [this] { dialog_->OnActivated(); });
    }
}

void CTarnwickDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fileToOpenWhenShown_) {
        // Once the window is up, so that messages have their owner on the screen.
        QTimer::singleShot(0, this, [this, path = *fileToOpenWhenShown_] { dialog_->OpenFile(path); });
        // Cleared so that a later show, such as after hiding, does not open the file again. The
        // timer's function holds its own copy of the path.
        fileToOpenWhenShown_.reset();
    }
}

// Handles Enter and Escape here because QDialog would press a default button on the one and close
// the window on the other. Enter passes the list's current row, selected or not, or -1 when there
// is none. Other keys keep QDialog's handling.
void CTarnwickDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape reach the window from the list and the filter field, which leave them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex current = listBox_->currentIndex();
        dialog_->OnEnterKey(current.isValid() ? current.row() : -1);
    } else if (event->key() == Qt::Key_Escape) {
        dialog_->OnEscapeKey();
    } else {
        QDialog::keyPressEvent(event);
    }
}

}  // namespace tarnwick

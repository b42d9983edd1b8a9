#include "app/tarnwick_dlg.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

#include "app/dialog_units.h"
#include "app/progress_window.h"
#include "app/selection_list_box.h"
#include "commands/menu_commands.h"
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
                          Qt::WindowCloseButtonHint),
      m_hIcon(MakeAppIcon()) {
    setWindowTitle(QString::fromWCharArray(kProgramTitle));
    setWindowIcon(m_hIcon);
    BuildMenu();
    listBox_ = new SelectionListBox(this);
    listBox_->setObjectName(QStringLiteral("list%1").arg(resource::kListBox));
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, TemplateClientSize().width(), menuHeight);
    listBox_->setGeometry(DluToPixelsX(resource::kListLeftDlu), menuHeight + DluToPixelsY(resource::kListTopDlu),
                          DluToPixelsX(resource::kListWidthDlu), DluToPixelsY(resource::kListHeightDlu));
    // The status line lies below everything the template places, and the window grows by it.
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setAutoFillBackground(true);
    statusLabel_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusLabel_, 1);
    const int clientBottom = menuHeight + TemplateClientSize().height();
    statusBar_->setGeometry(0, clientBottom, TemplateClientSize().width(), statusBar_->sizeHint().height());
    setFixedSize(TemplateClientSize().width(), clientBottom + statusBar_->height());
    setAcceptDrops(true);
    dialog_ = std::make_unique<MainDialog>(static_cast<DialogWindow&>(*this));
    dialog_->WindowCanvas().SetBackgroundColor(palette().color(QPalette::Window).rgb());
    UpdateCanvasGeometry();
    connect(listBox_, &SelectionListBox::userSelected, this,
            [this] { dialog_->OnSelchangeList(listBox_->SelectedRow()); });
    listBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listBox_, &QWidget::customContextMenuRequested, this, &CTarnwickDlg::ShowMemberMenu);
}

QMenu* CTarnwickDlg::MemberMenu(int row) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItemLayout& item : MemberMenuLayout()) {
        QAction* action = menu->addAction(QString::fromWCharArray(item.text));
        action->setData(item.command);
        action->setEnabled(dialog_->MemberCommandEnabled(item.command, row));
        connect(action, &QAction::triggered, this,
                [this, command = item.command, row] { dialog_->OnMemberCommand(command, row); });
    }
    return menu;
}

void CTarnwickDlg::ShowMemberMenu(const QPoint& position) {
    const QListWidgetItem* item = listBox_->itemAt(position);
    MemberMenu(item != nullptr ? listBox_->row(item) : -1)->popup(listBox_->viewport()->mapToGlobal(position));
}

void CTarnwickDlg::ShowTitle(const std::wstring& title) { setWindowTitle(ToQString(title)); }

CTarnwickDlg::~CTarnwickDlg() = default;

QSize CTarnwickDlg::TemplateClientSize() {
    return {DluToPixelsX(resource::kDialogWidthDlu), DluToPixelsY(resource::kDialogHeightDlu)};
}

void CTarnwickDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    std::vector<MenuPopupLayout> popups = MenuBarLayout();
    popups.push_back(WorkMenuLayout());
    for (const MenuPopupLayout& popup : popups) {
        QMenu* menu = menuBar_->addMenu(QString::fromWCharArray(popup.title));
        for (const MenuItemLayout& item : popup.items) {
            QAction* action = menu->addAction(QString::fromWCharArray(item.text));
            action->setData(item.command);
            action->setEnabled(item.initialState == kMenuEnabled);
            connect(action, &QAction::triggered, this, [this, command = item.command] { RunMenuCommand(command); });
            actions_[item.command] = action;
        }
    }
}

void CTarnwickDlg::ShowMenuState(int command, unsigned state) {
    // Qt draws disabled and greyed alike.
    actions_.at(command)->setEnabled(state == kMenuEnabled);
}

QAction* CTarnwickDlg::CommandAction(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void CTarnwickDlg::ShowListItems(const std::vector<std::wstring>& items) {
    listBox_->clear();
    for (const std::wstring& item : items) listBox_->addItem(ToQString(item));
}

QStringList CTarnwickDlg::ListItems() const {
    QStringList items;
    for (int i = 0; i < listBox_->count(); ++i) items << listBox_->item(i)->text();
    return items;
}

void CTarnwickDlg::ShowStatusText(const std::wstring& text) {
    const QString whole = ToQString(text);
    // A long path gives way in its middle; the whole text shows as the tip.
    statusLabel_->setText(statusLabel_->fontMetrics().elidedText(whole, Qt::ElideMiddle, statusBar_->width() - 16));
    statusLabel_->setToolTip(whole);
}

QString CTarnwickDlg::StatusLabelText() const { return statusLabel_->toolTip(); }

void CTarnwickDlg::StartTimer(int id, int milliseconds) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { dialog_->OnTimer(id); });
    }
    timer->start(milliseconds);
}

void CTarnwickDlg::StopTimer(int id) {
    const auto it = timers_.find(id);
    if (it != timers_.end()) it->second->stop();
}

bool CTarnwickDlg::IsTimerRunning(int id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int CTarnwickDlg::TimerInterval(int id) const {
    const auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second->interval();
}

void CTarnwickDlg::RepaintCanvas() { repaint(); }

void CTarnwickDlg::ShowBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool CTarnwickDlg::IsMinimised() const { return isMinimized(); }

void CTarnwickDlg::EndDialog(int code) { done(code); }

void CTarnwickDlg::ShowProgress(const std::wstring& title, const std::wstring& text, int percent) {
    if (progress_ == nullptr) progress_ = new ProgressWindow(this, [this] { dialog_->OnCancelWork(); });
    progress_->Show(ToQString(title), ToQString(text), percent);
}

void CTarnwickDlg::HideProgress() {
    if (progress_ != nullptr) progress_->hide();
}

void CTarnwickDlg::closeEvent(QCloseEvent* event) {
    // A command that runs ends at its next member first, and says what it did.
    dialog_->OnClosing();
    QDialog::closeEvent(event);
}

std::optional<std::wstring> CTarnwickDlg::DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile()) {
        return std::nullopt;
    }
    return data->urls().first().toLocalFile().toStdWString();
}

void CTarnwickDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void CTarnwickDlg::dropEvent(QDropEvent* event) {
    const std::optional<std::wstring> path = DroppedFile(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    // Opened once the drop is over, so that the program the file came from isn't kept waiting
    // while a message box is up.
    QTimer::singleShot(0, this, [this, file = *path] { dialog_->OpenFile(file); });
}

void CTarnwickDlg::UpdateCanvasGeometry() {
    // Window coordinates start at the outer corner of the frame; the client area lies below
    // the caption and the menu bar.
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const int left = inner.left() - frame.left();
    const int top = inner.top() - frame.top();
    const Rect outer{0, 0, frame.width(), frame.height()};
    const Rect client{left, top + menuBar_->height(), left + width(), top + height() - statusBar_->height()};
    Canvas& canvas = dialog_->WindowCanvas();
    if (outer == canvas.WindowRect() && client == canvas.ClientRect()) return;
    canvas.SetWindowGeometry(outer, client);
}

void CTarnwickDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateCanvasGeometry();
    if (fileToOpenWhenShown_) {
        // Once the window is up, so that messages have their owner on the screen.
        QTimer::singleShot(0, this, [this, path = *fileToOpenWhenShown_] { dialog_->OpenFile(path); });
        fileToOpenWhenShown_.reset();
    }
}

void CTarnwickDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    UpdateCanvasGeometry();
}

void CTarnwickDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    const Canvas& canvas = dialog_->WindowCanvas();
    if (canvas.IsEmpty()) return;
    const Rect& window = canvas.WindowRect();
    QImage image(window.Width(), window.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < window.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < window.Width(); ++x) {
            line[x] = canvas.IsPainted(x, y) ? (0xFF000000u | canvas.PixelAt(x, y)) : 0u;
        }
    }
    // The widget starts where the frame ends.
    const QPoint origin(frameGeometry().left() - geometry().left(), frameGeometry().top() - geometry().top());
    QPainter painter(this);
    painter.drawImage(origin, image);
    for (const TextRun& run : canvas.TextRuns()) {
        painter.drawText(origin + QPoint(run.x, run.y + painter.fontMetrics().ascent()), ToQString(run.text));
    }
}

void CTarnwickDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        dialog_->OnOk();
    } else if (event->key() == Qt::Key_Escape) {
        dialog_->OnCancel();
    } else {
        QDialog::keyPressEvent(event);
    }
}

}  // namespace tarnwick

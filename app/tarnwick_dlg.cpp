#include "app/tarnwick_dlg.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

#include "app/dialog_units.h"
#include "app/last_folder.h"
#include "app/selection_list_box.h"
#include "app/written_files.h"
#include "commands/family_commands.h"
#include "commands/family_for_file.h"
#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "platform/error_report.h"
#include "platform/folder.h"
#include "platform/user_interface.h"
#include "resources/app_icon.h"
#include "resources/resource.h"

namespace tarnwick {

namespace {

// The busy cursor, for as long as an Extract or Rebuild runs.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }

QString Count(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// A command as the status line names it, such as "PIX > Extract".
QString CommandName(const Family& family, int command) {
    const char* verb = command == family.openCommand      ? "Open"
                       : command == family.extractCommand ? "Extract"
                                                          : "Rebuild";
    return QStringLiteral("%1 > %2").arg(QString::fromWCharArray(family.menuTitle), QLatin1String(verb));
}

QString FailedText(const QString& what) { return QStringLiteral("%1 failed").arg(what); }

}  // namespace

CTarnwickDlg::CTarnwickDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_hIcon(MakeAppIcon()) {
    setWindowTitle(QString::fromWCharArray(kProgramTitle));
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
    connect(listBox_, &SelectionListBox::userSelected, this, [this] { RunHandler([this] { OnSelchangeList(); }); });
    UpdateCanvasGeometry();
    canvas_.SetBackgroundColor(palette().color(QPalette::Window).rgb());
    OnInitDialog();
}

CTarnwickDlg::~CTarnwickDlg() = default;

QSize CTarnwickDlg::TemplateClientSize() {
    return {DluToPixelsX(resource::kDialogWidthDlu), DluToPixelsY(resource::kDialogHeightDlu)};
}

bool CTarnwickDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    // Until the first Open, relative names refer to the program's own folder.
    SetCurrentFolder(ExecutableFolder());
    return true;
}

void CTarnwickDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    auto addItem = [this](QMenu* menu, const wchar_t* text, int command, unsigned state) {
        QAction* action = menu->addAction(QString::fromWCharArray(text));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { RunMenuCommand(command); });
        actions_[command] = action;
        EnableMenuItem(command, state);
    };
    QMenu* file = menuBar_->addMenu(QString::fromWCharArray(kFileMenuTitle));
    addItem(file, kFileExitText, kCmdFileExit, kMenuEnabled);
    for (const Family& family : Families()) {
        QMenu* menu = menuBar_->addMenu(QString::fromWCharArray(family.menuTitle));
        addItem(menu, family.openText, family.openCommand, kMenuEnabled);
        addItem(menu, family.extractText, family.extractCommand, family.initialExtractState);
        addItem(menu, family.rebuildText, family.rebuildCommand, family.initialRebuildState);
    }
}

void CTarnwickDlg::EnableMenuItem(int command, unsigned state) {
    menuStates_[command] = state;
    // Qt draws disabled and greyed alike; the state itself is kept as given.
    actions_.at(command)->setEnabled(state == kMenuEnabled);
}

unsigned CTarnwickDlg::MenuItemState(int command) const {
    const auto it = menuStates_.find(command);
    return it == menuStates_.end() ? kMenuDisabled : it->second;
}

QAction* CTarnwickDlg::CommandAction(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void CTarnwickDlg::RunMenuCommand(int command) {
    if (MenuItemState(command) != kMenuEnabled) return;
    if (command == kCmdFileExit) {
        RunHandler([this] { OnFileExit(); });
        return;
    }
    for (const Family& family : Families()) {
        bool succeeded = false;
        if (command == family.openCommand) {
            RunHandler([&] { succeeded = OnFamilyOpen(family); });
        } else if (command == family.extractCommand) {
            RunHandler([&] { succeeded = OnFamilyExtract(family); });
        } else if (command == family.rebuildCommand) {
            RunHandler([&] { succeeded = OnFamilyRebuild(family); });
        } else {
            continue;
        }
        // A handler cut short by an error reported on its way counts as failed too.
        if (!succeeded) SetStatus(FailedText(CommandName(family, command)));
        return;
    }
}

void CTarnwickDlg::SetViewMode(int viewMode) {
    m_nViewMode = viewMode;
    m_nLastSel = -1;
    m_nRepeatCount = 0;
    if (menuBar_ == nullptr) return;
    for (const Family& family : Families()) {
        const unsigned state =
            family.viewMode == viewMode ? kMenuEnabled : kMenuDisabled | kMenuGrayed;
        EnableMenuItem(family.extractCommand, state);
        EnableMenuItem(family.rebuildCommand, state);
    }
}

void CTarnwickDlg::FillList(const std::vector<std::wstring>& items) {
    for (const std::wstring& item : items) listBox_->addItem(ToQString(item));
}

bool CTarnwickDlg::OnFamilyOpen(const Family& family) {
    listBox_->clear();
    const std::optional<std::wstring> path = Ui().ChooseFileToOpen(family.filter);
    if (!path) {
        SetViewMode(kViewNone);
        SetStatus({});
        return true;
    }
    return OpenChosenFile(family, *path);
}

bool CTarnwickDlg::OpenChosenFile(const Family& family, const std::wstring& path) {
    RememberOpenedFile(path);
    const std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, path);
    if (!items) {
        SetViewMode(kViewNone);
        return false;
    }
    FillList(*items);
    SetViewMode(family.viewMode);
    openedFile_ = path;
    SetStatus(QStringLiteral("Opened %1: %2").arg(ToQString(path), Count(listBox_->count(), "member", "members")));
    return true;
}

void CTarnwickDlg::OpenFile(const std::wstring& path) {
    const Family* family = nullptr;
    bool succeeded = false;
    RunHandler([&] {
        family = FamilyForFile(path);
        if (family == nullptr) {
            ShowCommandMessage(UnknownFileKindMessage(path));
        } else {
            listBox_->clear();
            succeeded = OpenChosenFile(*family, path);
        }
    });
    if (succeeded) return;
    SetStatus(FailedText(family != nullptr ? CommandName(*family, family->openCommand)
                                           : QStringLiteral("Opening %1").arg(ToQString(FileNamePart(path)))));
}

bool CTarnwickDlg::OnFamilyExtract(const Family& family) {
    BusyCursor busy;
    const std::wstring folder = CurrentFolder();
    const FolderSnapshot before(folder);
    if (!RunExtractSteps(family)) {
        SetViewMode(kViewNone);
        return false;
    }
    Ui().Beep();
    const QString written = Count(before.CountWrittenSince(), "file", "files");
    SetStatus(QStringLiteral("Extracted %1 into %2").arg(written, ToQString(folder)));
    return true;
}

bool CTarnwickDlg::OnFamilyRebuild(const Family& family) {
    BusyCursor busy;
    if (!RunFamilySteps(family.rebuildSteps)) {
        SetViewMode(kViewNone);
        return false;
    }
    if (family.relistAfterRebuild) {
        listBox_->clear();
        FillList(family.listItems());
    }
    SetViewMode(family.viewMode);
    Ui().Beep();
    const QFileInfo written(ToQString(openedFile_));
    const QString size = Count(written.size(), "byte", "bytes");
    SetStatus(QStringLiteral("Rebuilt %1: %2").arg(written.absoluteFilePath(), size));
    return true;
}

void CTarnwickDlg::SetStatus(const QString& text) {
    statusText_ = text;
    // A long path gives way in its middle; the whole text shows as the tip.
    statusLabel_->setText(statusLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, statusBar_->width() - 16));
    statusLabel_->setToolTip(text);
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
    QTimer::singleShot(0, this, [this, file = *path] { OpenFile(file); });
}

void CTarnwickDlg::OnFileExit() { done(0); }

void CTarnwickDlg::RedrawWindow() {
    canvas_.Erase();
    repaint();
}

void CTarnwickDlg::OnSelchangeList() {
    RedrawWindow();
    const int index = listBox_->SelectedRow();
    if (index < 0) return;
    m_nRepeatCount = index == m_nLastSel ? m_nRepeatCount + 1 : 0;
    const Family* family = FindFamilyByViewMode(m_nViewMode);
    if (family != nullptr && family->select != nullptr) {
        const std::wstring text = listBox_->item(index)->text().toStdWString();
        const PreviewRequest request = family->select({canvas_, text, index, m_nRepeatCount});
        if (!request.shown) m_nRepeatCount = -1;
        if (request.timerId != 0) SetTimer(request.timerId, request.timerPeriod);
        repaint();
    }
    m_nLastSel = index;
}

void CTarnwickDlg::OnTimer(int id) {
    // A minimised window draws nothing and its animations stand still.
    if (isMinimized()) return;
    // A tick goes to the preview of the current view, whichever timer fired; a view without
    // an animation stops that timer.
    const Family* family = FindFamilyByViewMode(m_nViewMode);
    if (family == nullptr || family->timerTick == nullptr) {
        KillTimer(id);
        return;
    }
    if (!family->timerTick(canvas_)) KillTimer(family->previewTimer);
    repaint();
}

void CTarnwickDlg::SetTimer(int id, int milliseconds) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { RunHandler([this, id] { OnTimer(id); }); });
    }
    timer->start(milliseconds);
}

void CTarnwickDlg::KillTimer(int id) {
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

QStringList CTarnwickDlg::ListItems() const {
    QStringList items;
    for (int i = 0; i < listBox_->count(); ++i) items << listBox_->item(i)->text();
    return items;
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
    if (outer == canvas_.WindowRect() && client == canvas_.ClientRect()) return;
    canvas_.SetWindowGeometry(outer, client);
}

void CTarnwickDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateCanvasGeometry();
    if (fileToOpenWhenShown_) {
        // Once the window is up, so that messages have their owner on the screen.
        QTimer::singleShot(0, this, [this, path = *fileToOpenWhenShown_] { OpenFile(path); });
        fileToOpenWhenShown_.reset();
    }
}

void CTarnwickDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    UpdateCanvasGeometry();
}

void CTarnwickDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (canvas_.IsEmpty()) return;
    const Rect& window = canvas_.WindowRect();
    QImage image(window.Width(), window.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < window.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < window.Width(); ++x) {
            line[x] = canvas_.IsPainted(x, y) ? (0xFF000000u | canvas_.PixelAt(x, y)) : 0u;
        }
    }
    // The widget starts where the frame ends.
    const QPoint origin(frameGeometry().left() - geometry().left(), frameGeometry().top() - geometry().top());
    QPainter painter(this);
    painter.drawImage(origin, image);
    for (const TextRun& run : canvas_.TextRuns()) {
        painter.drawText(origin + QPoint(run.x, run.y + painter.fontMetrics().ascent()), ToQString(run.text));
    }
}

void CTarnwickDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape end the program like File > Exit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(QDialog::Accepted);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tarnwick

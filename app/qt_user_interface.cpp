/*
 * Carries out the program's requests to the user with Qt's message boxes and file dialogs,
 * converting between std::wstring and QString on the way. The modal calls return when the user has
 * answered, and a cancelled choice comes back as nullopt. The main window is held weakly, so a box
 * opened without one simply has no parent.
 */
#include "app/qt_user_interface.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/last_folder.h"

namespace tarnwick {

namespace {
QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }
}  // namespace

void QtUserInterface::ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                                  MessageIcon icon) {
    QWidget* parent = owner == MessageOwner::MainWindow ? mainWindow_.data() : nullptr;
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Stop          ? QMessageBox::Critical
                                      : icon == MessageIcon::Exclamation ? QMessageBox::Warning
                                                                         : QMessageBox::NoIcon;
    QMessageBox box(boxIcon, ToQString(title), ToQString(text), QMessageBox::Ok, parent);
    box.exec();
}

// Returns the index of the chosen answer, 0 to 2, in the order of `answers`.
int QtUserInterface::AskThreeWay(const std::wstring& text, const std::wstring& title,
                                 const std::array<std::wstring, 3>& answers) {
    QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text), QMessageBox::NoButton, mainWindow_.data());
    // The roles let each platform place the buttons in its own order, so the answer is found below
    // by comparing buttons, not by position.
    QPushButton* buttons[] = {box.addButton(ToQString(answers[0]), QMessageBox::DestructiveRole),
                              box.addButton(ToQString(answers[1]), QMessageBox::AcceptRole),
                              box.addButton(ToQString(answers[2]), QMessageBox::RejectRole)};
    // Enter takes the answer that loses nothing; Escape and the close box the one that changes nothing.
    box.setDefaultButton(buttons[1]);
    box.setEscapeButton(buttons[2]);
    box.exec();
    for (int i = 0; i < 3; ++i) {
        if (box.clickedButton() == buttons[i]) return i;
    }
    // No button matched: this counts as the third answer, the same as Escape.
    return 2;
}

void QtUserInterface::Beep() { QApplication::beep(); }

QStringList FileDialogFilters(const std::wstring& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // For "Archives (*.a;*.b)|*.a;*.b|" the split gives three parts, the last one empty. The pair
    // at 0 becomes "Archives (*.a *.b)", and the loop ends at 2 because no pattern follows. A
    // description left without a pattern is dropped the same way.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) continue;
        QString patterns = parts[i + 1];
        // A description that names its patterns already, as Windows writes them, ends with
        // them once, in the dialog's form.
        QString description = parts[i];
        const QString named = QStringLiteral(" (%1)").arg(patterns);
        // This compares with the patterns as written, semicolons included, so it has to come
        // before they are replaced by spaces.
        if (description.endsWith(named)) description.chop(named.size());
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog takes the patterns from the parentheses at the end of a line.
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    filters << QStringLiteral("All files (*)");
    return filters;
}

std::optional<std::wstring> QtUserInterface::ChooseFileToOpen(const std::wstring& filter) {
    QFileDialog dialog(mainWindow_.data());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(FileDialogFilters(filter));
    const QString lastFolder = LastOpenedFolder();
    // Without a remembered folder the dialog starts in the process's current one.
    dialog.setDirectory(lastFolder.isEmpty() ? QDir::currentPath() : lastFolder);
    // Windows file patterns ignore letter case; so do ours.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdWString();
}

std::optional<std::wstring> QtUserInterface::ChooseFolder(const std::wstring& title, const std::wstring& start) {
    const QString folder = QFileDialog::getExistingDirectory(mainWindow_.data(), ToQString(title), ToQString(start));
    // An empty name means that the user cancelled.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdWString();
}

bool QtUserInterface::OpenInItsProgram(const std::wstring& path) {
    // fromLocalFile keeps characters such as # as part of the path, where a parsed address would
    // take them for its syntax. The result tells whether the desktop accepted the request, not
    // whether the program succeeded.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

// ChooseFileToOpen does not remember its choice itself; it takes this call to move the folder
// where its next dialog starts.
void QtUserInterface::NoteOpenedFile(const std::wstring& path) { RememberOpenedFile(path); }

}  // namespace tarnwick

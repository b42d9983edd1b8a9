#pragma once
#include <functional>
#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

#include "dialog/member_table.h"

namespace tarnwick {

// The dialog's member table (dialog/member_table.h) as Qt shows it: its shown rows, a column
// each of its cells. It only reads the table; the dialog changes it and tells the window.
class MemberTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit MemberTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    // The table's rows changed: shows them anew.
    void Show(const MemberTable& table);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const MemberTable* table_ = nullptr;
};

// The list as a table of several selectable rows, with the selection rules of the Windows
// list the program was made for: only the left button selects (Ctrl adds or takes out a row,
// Shift takes in a range); a drag with it held takes in the rows it passes; a right click, or
// a click below the last row, selects nothing. Every selection the user makes is reported once
// when the button is let go, also a click on the row already selected (the gadget preview
// counts those), and a keyboard move once; changes made by the program are not reported.
class MemberTableView : public QTableView {
    Q_OBJECT

public:
    explicit MemberTableView(QWidget* parent);

    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;
    // The row the user selected last, or -1 when it is not selected (or none is).
    int SelectedRow() const;
    // What a drag of the selected rows out of the list offers: the full paths of files, to be
    // copied where they are dropped; none, no drag.
    void SetDragOut(std::function<QStringList()> files) { dragOut_ = std::move(files); }
    // Shows `table`'s rows with its selection, without reporting it.
    void Show(const MemberTable& table);

signals:
    void userSelected();
    // A double click with the left button on shown row `row`.
    void rowDoubleClicked(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    MemberTableModel* model_;
    // True from a left-button press on a row until the button is let go.
    bool selecting_ = false;
    std::function<QStringList()> dragOut_;
};

}  // namespace tarnwick

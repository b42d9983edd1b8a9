#pragma once
#include <QListWidget>

namespace tarnwick {

// The dialog's list box: one item selected at a time, unsorted, with the selection rules of
// the Windows list box the program was made for. Only the left button selects; a drag with it
// held moves the selection along and ends on the item where the button is let go; a modifier
// key changes nothing (Ctrl+click does not clear the selection); a right click, or a click
// below the last item, selects nothing. Every selection the user makes is reported once when
// the button is let go, also a click on the item already selected (the gadget preview counts
// those), and a keyboard move once; changes made by the program are not reported. So the
// item the previews show is always the one highlighted.
class SelectionListBox : public QListWidget {
    Q_OBJECT

public:
    explicit SelectionListBox(QWidget* parent);

    // The selected item's index, or -1 when none is selected.
    int SelectedRow() const;

signals:
    void userSelected();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // True from a left-button press on an item until the button is let go.
    bool selecting_ = false;
};

}  // namespace tarnwick

/*
 * Reports the user's choices in a single-selection list: a left press on an item as soon as it is
 * pressed, and a key only when it moved the current row.
 */
#include "app/selection_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tarnwick {

SelectionListBox::SelectionListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

void SelectionListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    // Emitted after the base class has handled the press, so a handler reads the new selection.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr) emit userSelected();
}

void SelectionListBox::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0) {
        setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
        emit userSelected();
    }
}

}  // namespace tarnwick

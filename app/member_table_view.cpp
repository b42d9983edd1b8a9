#include "app/selection_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tarnwick {

namespace {

// The mouse event as a plain one of `type`, without its modifier keys, which the Windows list
// box ignores.
QMouseEvent PlainMouseEvent(const QMouseEvent& event, QEvent::Type type) {
    return QMouseEvent(type, event.position(), event.scenePosition(), event.globalPosition(), event.button(),
                       event.buttons(), Qt::NoModifier, event.source(), event.pointingDevice());
}

}  // namespace

SelectionListBox::SelectionListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

int SelectionListBox::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QItemSelectionModel::SelectionFlags SelectionListBox::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
    // Whatever the keys and the event, an item is selected alone and nothing is deselected.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    if (event != nullptr && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) return QItemSelectionModel::NoUpdate;
    }
    return QItemSelectionModel::ClearAndSelect;
}

void SelectionListBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || itemAt(event->position().toPoint()) == nullptr) return;
    QMouseEvent plain = PlainMouseEvent(*event, QEvent::MouseButtonPress);
    QListWidget::mousePressEvent(&plain);
    selecting_ = true;
}

void SelectionListBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!selecting_) return;
    QMouseEvent plain = PlainMouseEvent(*event, QEvent::MouseMove);
    QListWidget::mouseMoveEvent(&plain);
}

void SelectionListBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !selecting_) return;
    QMouseEvent plain = PlainMouseEvent(*event, QEvent::MouseButtonRelease);
    QListWidget::mouseReleaseEvent(&plain);
    selecting_ = false;
    if (SelectedRow() >= 0) emit userSelected();
}

void SelectionListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click selects again, like any other click.
    mousePressEvent(event);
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

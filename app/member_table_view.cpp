/*
 * Shows the dialog's member table in a Qt table view and turns mouse and keyboard input into
 * reports of the user's selection. The model reads its cells straight from the table it was last
 * given, so Show has to run again after the rows change. A left press on a row sets selecting_,
 * moves reach Qt's own handling only while it is set, and the release or the start of a drag
 * clears it and emits userSelected. Keys are judged apart, by comparing the current row and the
 * selection before and after. Show sets the selection through the selection model, which emits no
 * userSelected.
 */
#include "app/member_table_view.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tarnwick {

void MemberTableModel::Show(const MemberTable& table) {
    beginResetModel();
    // Only the address is kept: the table has to outlive its use here, and rowCount and data see
    // its changes at once. Show must follow such a change, or Qt goes on with row numbers of the
    // old state.
    table_ = &table;
    endResetModel();
}

int MemberTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() || table_ == nullptr ? 0 : table_->RowCount();
}

int MemberTableModel::columnCount(const QModelIndex& parent) const {
    // The columns exist without a table too, so the constructor can already size the Name column
    // before the first Show.
    return parent.isValid() ? 0 : kMemberColumnCount;
}

QVariant MemberTableModel::data(const QModelIndex& index, int role) const {
    if (table_ == nullptr || !index.isValid()) return {};
    const auto column = static_cast<MemberColumn>(index.column());
    if (role == Qt::DisplayRole) return QString::fromStdWString(table_->Cell(index.row(), column));
    if (role == Qt::TextAlignmentRole && IsNumericColumn(column)) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant MemberTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Anything but the text of an existing column goes to the base class, so MemberColumnTitle is
    // asked for columns 0 to kMemberColumnCount - 1 alone.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kMemberColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromWCharArray(MemberColumnTitle(static_cast<MemberColumn>(section)));
}

MemberTableView::MemberTableView(QWidget* parent) : QTableView(parent), model_(new MemberTableModel(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's sorting stays off because the table holds the order itself; a click on a header still
    // emits sectionClicked, which the window passes to the dialog.
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Room for a name as the list shows most, and for a number of every column.
    horizontalHeader()->setDefaultSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    horizontalHeader()->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("000")));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->resizeSection(static_cast<int>(MemberColumn::Name),
                                      fontMetrics().horizontalAdvance(QStringLiteral("EXPLODE.SEQ_00")));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Rows dragged from where they are selected go out as files, copied where they are dropped.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

// Ends the selecting phase before the files are asked for, so the dialog hears of the selection
// first. The release never arrives here once the drag runs, and selecting_ left true would make
// later moves select.
void MemberTableView::startDrag(Qt::DropActions) {
    // The drag carries the selection as it stands; the button's release goes to the drag.
    if (selecting_) {
        selecting_ = false;
        emit userSelected();
    }
    const QStringList files = dragOut_ ? dragOut_() : QStringList();
    if (files.isEmpty()) return;
    // Made only after the empty case has returned; the drag takes ownership of it in setMimeData.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    QDrag drag(this);
    drag.setMimeData(data);
    // A copy, never a move: the loose files stay the modder's work.
    drag.exec(Qt::CopyAction, Qt::CopyAction);
}

std::vector<int> MemberTableView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model gives the rows in no promised order: row 5 clicked first and row 2 added
    // with Ctrl may come as 5, 2 and leave here as 2, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int MemberTableView::SelectedRow() const {
    const QModelIndex current = currentIndex();
    // The current row can be unselected: Ctrl and a click on selected row 4 takes it out but
    // leaves the focus there, which gives -1 even while other rows stay selected.
    return current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()) ? current.row() : -1;
}

void MemberTableView::Show(const MemberTable& table) {
    const int sortColumn = table.SortColumn() ? static_cast<int>(*table.SortColumn()) : -1;
    // The reset drops the old selection and the current index, so the selection is put back after
    // it, not before.
    model_->Show(table);
    horizontalHeader()->setSortIndicatorShown(sortColumn >= 0);
    if (sortColumn >= 0) {
        horizontalHeader()->setSortIndicator(sortColumn, table.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    QItemSelection selection;
    // The table keeps its selection by member, not by row, so each member is looked up at its
    // present place; one with a negative row is left out. The range runs over all columns because
    // selectedRows and isRowSelected count a row only when it is selected whole.
    for (const int member : table.SelectedMembers()) {
        const int row = table.RowOf(member);
        if (row >= 0) selection.select(model_->index(row, 0), model_->index(row, kMemberColumnCount - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags MemberTableView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    // Below the last row nothing changes, and only the left button selects.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    if (event != nullptr && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // The held buttons are asked for, not the one that caused the event, as a move has no such
        // button.
        if (!(mouse->buttons() & Qt::LeftButton)) return QItemSelectionModel::NoUpdate;
    }
    return QTableView::selectionCommand(index, event);
}

// A press with another button or on empty space never reaches the base class, so neither the
// selection nor the current row changes. The event is accepted all the same, which keeps it from
// going on to the parent.
void MemberTableView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) return;
    QTableView::mousePressEvent(event);
    selecting_ = true;
}

void MemberTableView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // The base class may start a drag from this move, and startDrag then clears selecting_.
    if (selecting_) QTableView::mouseMoveEvent(event);
}

void MemberTableView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release whose press was not on a row, or whose drag has already reported, says nothing.
    if (event->button() != Qt::LeftButton || !selecting_) return;
    QTableView::mouseReleaseEvent(event);
    selecting_ = false;
    emit userSelected();
}

void MemberTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click selects again, like any other click.
    mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Sent while the button is still down: the second click's userSelected comes after it, at the
    // release.
    if (event->button() == Qt::LeftButton && index.isValid()) emit rowDoubleClicked(index.row());
}

void MemberTableView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    // Both are noted because a key can change one without the other: Ctrl with an arrow moves the
    // current row and leaves the selection.
    const std::vector<int> selectedBefore = SelectedRows();
    QTableView::keyPressEvent(event);
    // A key that moves to the row the focus is on already (Home on the first row the list
    // took the focus at, say) selects it, as a move there would.
    static const std::vector<int> moves = {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp,
                                           Qt::Key_PageDown};
    const QModelIndex current = currentIndex();
    if (event->modifiers() == Qt::NoModifier && std::find(moves.begin(), moves.end(), event->key()) != moves.end() &&
        current.isValid() && !selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        // With row 0 current but unselected, Home moves nothing, so the base class selects
        // nothing. Selecting it here takes SelectedRows from none to row 0, and the comparison
        // below reports it.
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (current != before || SelectedRows() != selectedBefore) emit userSelected();
}

}  // namespace tarnwick

#pragma once
#include <QListWidget>

namespace tarnwick {

// The dialog's list box: single selection, unsorted. It reports every selection the user
// makes, also a click on the item already selected (the gadget preview counts those), and a
// keyboard move once; changes made by the program are not reported.
class SelectionListBox : public QListWidget {
    Q_OBJECT

public:
    explicit SelectionListBox(QWidget* parent);

signals:
    void userSelected();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarnwick

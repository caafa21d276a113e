#pragma once
// The open choice list of a drop-list cell. Enter or a click chooses the
// selected entry: the cell type hears 102 with its index and 101 with its
// text, and when the grid agrees the text goes into the cell and the type
// hears 103. Escape or losing the focus closes the list; closed without a
// choice, the type's list cell becomes (-2, -2).

#include <QListWidget>

#include <cstdint>

namespace grid {

class CPCDropListType;
class CPacketCtrl;

class CPCLstBox : public QListWidget {
    Q_OBJECT
public:
    enum : int { kNotifyChoiceText = 101, kNotifyChoiceIndex = 102, kNotifyChosen = 103 };

    CPCLstBox(CPacketCtrl* ctrl, CPCDropListType* type, QWidget* parent);

    bool IsOpen() const { return open_; }
    bool ChoiceMade() const { return choiceMade_; }
    void ChooseEntry();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Close();

    CPacketCtrl* ctrl_;
    CPCDropListType* type_;
    bool open_ = false;
    bool choiceMade_ = false;
    bool closing_ = false;
};

} // namespace grid

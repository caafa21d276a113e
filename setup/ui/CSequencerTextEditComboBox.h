#pragma once
// The pop-up choice list of the sequencer text editor: a child list of the
// view that offers event names, operators, delay units, goto targets,
// trigger positions or statement kinds. Enter and a click (a left button
// that went down and came up in the list) commit through the view; Esc
// cancels through it.

#include <QListWidget>

#include <string>
#include <vector>

class CSequecerEditView;

class CSequencerTextEditComboBox : public QListWidget {
    Q_OBJECT
public:
    explicit CSequencerTextEditComboBox(CSequecerEditView* view);

    // Fills the list and selects one item (-1 none).
    void SetItems(const std::vector<std::string>& items, int selected);
    // The chosen item's text ("" none) and index (-1 none).
    std::string ChosenText() const;
    int ChosenIndex() const;
    // The widest item in characters.
    int WidestItem() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CSequecerEditView* view_;
    bool pressed_ = false;
};

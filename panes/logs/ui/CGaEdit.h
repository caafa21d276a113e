#pragma once
// The three-letter GA pattern field (G grounded, P pulled up, U unconnected,
// X don't care): an overwrite field whose pattern is its only content.
// Letters and Backspace/Delete act on the selected positions, the arrow,
// Home and End keys move a selection of positions; any other change of the
// text is undone. Refusals sound the program's refused-character beep.

#include "panes/logs/PatternEdits.h"

#include <QLineEdit>

class CGaEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CGaEdit(QWidget* parent = nullptr);

    void SetPattern(const QString& pattern);
    QString Pattern() const { return QString::fromStdString(ga_.Pattern()); }
    bool HasSelection() const { return hasSelectedText(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowPattern();
    void Apply(const logs::CGaPattern::Outcome& outcome);
    void OnTextChanged();

    logs::CGaPattern ga_;
    bool setting_ = false;
};

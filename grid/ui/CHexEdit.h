#pragma once
// An edit that keeps only hexadecimal digits: lower-case letters are
// upper-cased and any other character is removed (with the refused-character
// beep) whenever the text changes, typed or pasted.

#include <QLineEdit>

namespace grid {

class CHexEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CHexEdit(QWidget* parent = nullptr);

private:
    void Filter();
    bool filtering_ = false;
};

} // namespace grid

/*
 * Declares one class for both dialogs; which widgets exist is fixed at construction, so an
 * accessor can return null and callers have to know the mode.
 */
#pragma once
// The notepad's modeless find and replace dialog: the search text, for
// replace also the replacement, the case option, for find the direction.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CNotepadFindDialog : public QDialog {
    Q_OBJECT
public:
    CNotepadFindDialog(bool findOnly, QWidget* owner);

    bool IsFindOnly() const { return findOnly_; }
    void Preset(const QString& search, const QString& replacement, bool matchCase, bool down);

    QLineEdit* SearchEdit() const { return search_; }
    // Null in a find dialog, as are the two replace buttons below.
    QLineEdit* ReplaceEdit() const { return replace_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    // Null in a replace dialog, which has no direction choice.
    QRadioButton* DownButton() const { return down_; }
    QPushButton* FindNextButton() const { return findNext_; }
    QPushButton* ReplaceButton() const { return replaceOne_; }
    QPushButton* ReplaceAllButton() const { return replaceAll_; }

signals:
    // From a replace dialog down is always true.
    void findNext(const QString& text, bool matchCase, bool down);
    void replaceOne(const QString& text, const QString& replacement, bool matchCase);
    void replaceAll(const QString& text, const QString& replacement, bool matchCase);

private:
    bool findOnly_;
    QLineEdit* search_;
    // The members that start as null belong to one mode only; the others are set by the
    // constructor in both.
    QLineEdit* replace_ = nullptr;
    QCheckBox* matchCase_;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QPushButton* findNext_;
    QPushButton* replaceOne_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
};

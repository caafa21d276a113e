#pragma once
// The about box: the program's picture, the version line and OK.

#include <QDialog>

#include <string>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The version shown: an installed version that compares greater than the
    // built-in one, else the built-in one.
    static std::string ChooseVersion(const std::string& installed);
    QString VersionLine() const;

private:
    QLabel* version_;
};

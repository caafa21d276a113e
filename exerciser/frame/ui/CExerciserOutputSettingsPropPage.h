/*
 * Declares the options page whose values live in the output window and not among the exerciser's
 * option values, so it is filled and read through its own pair of calls.
 */
#pragma once
// "Output Settings": the output log's line limit and its log file.

#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/frame/ui/CExerciserOptionsPage.h"

class QPushButton;

class CExerciserOutputSettingsPropPage : public CExerciserOptionsPage {
    Q_OBJECT
public:
    explicit CExerciserOutputSettingsPropPage(QWidget* parent = nullptr);
    // The sheet calls Load and Store on each page; here both leave the values untouched.
    void Load(const exer::ExerciserOptionValues&) override {}
    void Store(exer::ExerciserOptionValues&) const override {}
    void LoadSettings(const CExerciserOutputWnd::Settings& s);
    CExerciserOutputWnd::Settings Settings() const;
    QLineEdit* Lines() const { return lines_; }
    QCheckBox* LogEnable() const { return enable_; }
    QLineEdit* FileName() const { return file_; }

private:
    void Browse();
    QLineEdit* lines_;
    QCheckBox* enable_;
    QLineEdit* file_;
    QPushButton* browse_;
};

#pragma once
// "Note": the setup's notes in one multi-line edit.

#include "uikit/PropertyPage.h"

#include <string>

class QPlainTextEdit;

class CSetupOptionNotePropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CSetupOptionNotePropPg(QWidget* parent = nullptr);

    std::string notes;   // in and out

    void Fill();
    // An edit left as it was gives back the notes unchanged (line ends included).
    void Collect();
    QPlainTextEdit* Edit() const { return edit_; }

private:
    bool filled_ = false;
    QString shown_;
    QPlainTextEdit* edit_;
};

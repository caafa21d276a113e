#pragma once
// Asks for the new name of an event (or of a sequencer, counter or chart).
// With the event-name switch the typed characters are filtered and the
// event combinations are refused; with the sequencer switch the sequencer's
// words are refused too.

#include "setup/ui/CResizableDialog.h"

#include <QString>

#include <string>

class CEventNameFilter;
class QLineEdit;

class CRenameEventDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CRenameEventDlg(QWidget* parent = nullptr);
    void SetCaption(const QString& caption) { caption_ = caption; }

    QLineEdit* NameEdit() const { return name_; }

    // In and out.
    std::string name;
    int eventNameSwitch = 1;
    int sequencerSwitch = 1;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QString caption_ = QStringLiteral("Rename Event");
    QLineEdit* name_;
    CEventNameFilter* filter_;
};

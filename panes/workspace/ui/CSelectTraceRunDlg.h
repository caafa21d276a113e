#pragma once
// "Select Setup To Run": a copy of one set-up folder of the workspace bar;
// OK moves the folder's run-enabled mark to the chosen set-up, in the
// dialog and then in the bar. Run Analyzer shows it for analyzer set-ups,
// Run Statistics with template 135 and "Statistics Setup".

#include "setup/ui/CResizableDialog.h"

#include <QString>

class QPushButton;

namespace workspace {

class CFileTree;
class CWorkSpace;

class CSelectTraceRunDlg : public CResizableDialog {
    Q_OBJECT
public:
    CSelectTraceRunDlg(CWorkSpace& workSpace, QWidget* parent = nullptr);

    void SetDocumentType(unsigned templateId, const QString& rootText);
    unsigned DocumentType() const { return templateId_; }

    CFileTree* Tree() const { return tree_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    void accept() override;

protected:
    CSelectTraceRunDlg(CWorkSpace& workSpace, unsigned templateId, const QString& rootText, bool markAlways,
                       QWidget* parent);
    void OnInitDialog() override;

private:
    void Build();

    CWorkSpace& workSpace_;
    unsigned templateId_;
    QString rootText_;
    bool markAlways_;
    CFileTree* tree_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace workspace

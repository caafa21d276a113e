#pragma once
// "Error Report Contents": the report files with their send check boxes; the
// current row's file (the first when the dialog opens; a click, the arrow
// keys or a double-click choose another) shows as text or as a hex dump in a
// read-only view.

#include "crashreport/ReportFiles.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace crash {

class CROEdit;

class CDetails : public QDialog {
    Q_OBJECT
public:
    CDetails(ReportFileList& list, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    CROEdit* View() const { return view_; }
    QLineEdit* NameField() const { return name_; }
    QLineEdit* DescriptionField() const { return description_; }

    void ShowFile(int row);
    void accept() override;   // Close: the check boxes go back into the entries

private:
    ReportFileList& entries_;
    QLabel* banner_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
    CROEdit* view_ = nullptr;
};

} // namespace crash

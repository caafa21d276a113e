#pragma once
// "Trace Compare": the reference trace and the compare trace of a trace
// comparison, each the current trace or a trace file, and for each the
// point at which the two are aligned. At most one of the two is the
// current trace. The caller fills the members, runs the dialog and reads
// them back; the dialog grows only in width.

#include <QDialog>

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CTraceCompareDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSection = "TraceCompareDialog";

    explicit CTraceCompareDlg(QWidget* parent = nullptr);

    int compareType = -1;     // 0 "C&urrent Trace", 1 "F&ile"
    std::string compareFile;
    std::int32_t compareLine = 0;
    int referenceType = -1;   // 0 "&Current Trace", 1 "&File"
    std::string referenceFile;
    std::int32_t referenceLine = 0;
    int compareSync = 0;      // 0 "Trigger", 1 "Start of Trace", 2 "Line/Packet Number"
    int referenceSync = 0;
    bool currentAllowed = true;

    // 1 OK, 2 Cancel.
    int DoModal();
    void accept() override;
    void done(int result) override;

    // The radio rules (only while the current trace may take part).
    void OnCompareCurrent();
    void OnCompareFile();
    void OnReferenceCurrent();
    void OnReferenceFile();
    // A side's file dialog: true when a file was chosen.
    bool BrowseReference();
    bool BrowseCompare();
    // The file-type filters of the browse dialogs (trace files of both kinds, then all files).
    static std::vector<std::pair<std::string, std::string>> BrowseFilters();

    QRadioButton* ReferenceCurrentButton() const { return refCurrent_; }
    QRadioButton* ReferenceFileButton() const { return refFile_; }
    QRadioButton* CompareCurrentButton() const { return cmpCurrent_; }
    QRadioButton* CompareFileButton() const { return cmpFile_; }
    QComboBox* ReferenceSyncBox() const { return refSync_; }
    QComboBox* CompareSyncBox() const { return cmpSync_; }
    QLineEdit* ReferenceLineEdit() const { return refLine_; }
    QLineEdit* CompareLineEdit() const { return cmpLine_; }
    QLabel* ReferenceLineLabel() const { return refLineLabel_; }
    QLabel* CompareLineLabel() const { return cmpLineLabel_; }
    QLineEdit* ReferenceFileEdit() const { return refFileEdit_; }
    QLineEdit* CompareFileEdit() const { return cmpFileEdit_; }

private:
    void OnInitDialog();
    void ReadControls();
    void ShowValues();
    void UpdateLineControls();
    bool Browse(QLineEdit* edit, const char* title);

    QRadioButton* refCurrent_;
    QRadioButton* refFile_;
    QLineEdit* refFileEdit_;
    QPushButton* refBrowse_;
    QComboBox* refSync_;
    QLabel* refLineLabel_;
    QLineEdit* refLine_;
    QRadioButton* cmpCurrent_;
    QRadioButton* cmpFile_;
    QLineEdit* cmpFileEdit_;
    QPushButton* cmpBrowse_;
    QComboBox* cmpSync_;
    QLabel* cmpLineLabel_;
    QLineEdit* cmpLine_;
    QGroupBox* refGroup_;
};

#pragma once
// "Trace Info": which of the four kinds of information about a trace to
// show. The choice is kept in the profile ("TraceInfoDlg"); the first use
// shows only the setup checked.

#include <QDialog>

class QCheckBox;

class CTraceInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTraceInfoDlg(QWidget* parent = nullptr);

    // Reads the stored choice, runs the dialog and, on OK, takes and stores
    // the check boxes. 1 OK, 2 Cancel, 3 ended from outside (EndDialog).
    int DoModal();
    // Ends the open dialog from outside with the result (3: IDABORT).
    void EndDialog(int result);

    QCheckBox* SetupBox() const { return setupBox_; }
    QCheckBox* HwInfoBox() const { return hwInfoBox_; }
    QCheckBox* StampsBox() const { return stampsBox_; }
    QCheckBox* FileInfoBox() const { return fileInfoBox_; }

    int showSetup = 1;
    int showHwInfo = 0;
    int showStamps = 0;
    int showFileInfo = 0;

    void accept() override;

private:
    void SetupToolTips();

    QCheckBox* setupBox_;
    QCheckBox* hwInfoBox_;
    QCheckBox* stampsBox_;
    QCheckBox* fileInfoBox_;
};

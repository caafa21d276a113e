#pragma once
// Which lines or packets of a trace are saved or printed: all, those in
// view, or a numbered range; for a text export of packets also the payload
// layout. The caller fills the members, runs the dialog and reads them.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSaveTraceLinesDlg : public QDialog {
    Q_OBJECT
public:
    // An empty title keeps "Save Trace Lines".
    explicit CSaveTraceLinesDlg(const std::string& title = {}, QWidget* parent = nullptr);

    int range = -1;                  // 0 All, 1 Current View, 2 From/To; -1 none
    int from = 0;
    int to = 0;
    int payloadLength = 1;           // DWORDs
    int lowest = -999999999;
    int highest = 999999999;
    int lowestPayloadLength = 1;
    int highestPayloadLength = 1024;
    int initialFrom = 0;
    int initialTo = 0;
    std::string title = "Save Trace Lines";
    bool packets = false;            // the range counts packets
    bool noPayloadOptions = true;    // hide the payload controls
    bool payloadOptions = false;     // the caller allows the payload controls
    bool wrapPayload = true;

    // 1 OK, 2 Cancel, 3 ended from outside.
    int DoModal();
    void EndDialog(int result);

    QRadioButton* AllButton() const { return all_; }
    QRadioButton* CurrentViewButton() const { return view_; }
    QRadioButton* FromButton() const { return fromLine_; }
    QLineEdit* FromEdit() const { return fromEdit_; }
    QLineEdit* ToEdit() const { return toEdit_; }
    QLabel* ToLabel() const { return toLabel_; }
    QLabel* PayloadLabel() const { return payloadLabel_; }
    QLineEdit* PayloadEdit() const { return payloadEdit_; }
    QCheckBox* WrapBox() const { return wrapBox_; }

    void accept() override;

private:
    void OnInitDialog();
    void OnRangeEdited();
    // Reads the controls into the members; false (with the message shown and
    // the field focused) when a value is outside its range.
    bool ExchangeFromControls();
    bool ReadBoundedField(QLineEdit* edit, int low, int high, int& value);
    void ShowValues();

    QRadioButton* all_;
    QRadioButton* view_;
    QRadioButton* fromLine_;
    QLineEdit* fromEdit_;
    QLabel* toLabel_;
    QLineEdit* toEdit_;
    QLabel* payloadLabel_;
    QLineEdit* payloadEdit_;
    QCheckBox* wrapBox_;
    bool settingValues_ = false;
};

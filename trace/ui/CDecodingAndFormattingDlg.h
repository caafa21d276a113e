#pragma once
// "Decoding and Formatting" of a trace display's field: decoding of all
// fields (decode flag bit 0), decoding of the current column's field (bit 1
// of the field's flags) and address mnemonics (decode flag bit 5), the
// last only for fields that carry an address or ID. The caller sets the
// members, runs DoModal and applies them on OK (1).

#include <QDialog>
#include <QString>

class QCheckBox;

class CDecodingAndFormattingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDecodingAndFormattingDlg(QWidget* parent = nullptr);

    // Sets the field box's text and the mnemonics box's visibility, shows the
    // members, runs the dialog; on OK the boxes go to the members.
    int DoModal();
    void accept() override;
    // True for the fields that offer address mnemonics ("Address", "ReqID", "CompID", "CplID").
    static bool HasMnemonics(const QString& fieldName);

    QCheckBox* GlobalBox() const { return globalBox_; }        // 1128
    QCheckBox* FieldBox() const { return fieldBox_; }          // 1129
    QCheckBox* MnemonicsBox() const { return mnemonicsBox_; }  // 1130

    int global = 0;
    int field = 0;
    int mnemonics = 0;
    QString fieldName;

private:
    // The global box's handler: the boxes to the members, the two others enabled only with it.
    void OnGlobal();

    QCheckBox* globalBox_;
    QCheckBox* fieldBox_;
    QCheckBox* mnemonicsBox_;
};

#pragma once
// "Bus Utilization Meter Options": the sheet of the "Views" page.

#include <QDialog>

class CBusUtilViewPropPg;
class QDialogButtonBox;

class CBusUtilPropSheet : public QDialog {
    Q_OBJECT
public:
    explicit CBusUtilPropSheet(QWidget* parent = nullptr);

    CBusUtilViewPropPg& ViewPage() const { return *page_; }
    QDialogButtonBox* Buttons() const { return buttons_; }

private:
    CBusUtilViewPropPg* page_;
    QDialogButtonBox* buttons_;
};

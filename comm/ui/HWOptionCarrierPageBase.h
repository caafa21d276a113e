#pragma once
// The part the three carrier-type hardware options pages share: the
// exerciser function buttons with the bus mode buttons they enable, the
// low frequency check and the PCI clock groups. The main frame fills
// `choices` before the sheet runs and reads it afterwards.

#include "comm/HwOptionsRules.h"
#include "uikit/PropertyPage.h"

#include <initializer_list>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;

class CHWOptionCarrierPageBase : public uikit::PropertyPage {
    Q_OBJECT
public:
    hwoptions::CarrierChoices choices;   // in and out

    // Shows the choices and their enabling.
    virtual void Fill();
    // Reads the controls back into the choices.
    virtual void Collect();

    QButtonGroup* FunctionButtons() const { return function_; }
    QButtonGroup* BusModeButtons() const { return busMode_; }
    QButtonGroup* ClockModeButtons() const { return clockMode_; }
    QButtonGroup* FrequencyButtons() const { return frequency_; }
    QCheckBox* LowFrequencyBox() const { return lowFrequency_; }
    QLabel* Note() const { return note_; }

protected:
    struct Layout {
        int functions;                               // 4, or 5 with the timing analyzer
        std::initializer_list<const char*> busModes;
        const char* busTitle;
        bool lowFrequency;
        bool clock;
    };
    CHWOptionCarrierPageBase(const QString& title, const Layout& layout, QWidget* parent);
    QVBoxLayout* PageLayout() const { return layout_; }

private:
    void OnFunction(int function);
    void EnableBusModes(int function);
    void EnableFrequencies();

    QVBoxLayout* layout_;
    QButtonGroup* function_ = nullptr;
    QButtonGroup* busMode_ = nullptr;
    QCheckBox* lowFrequency_ = nullptr;
    QGroupBox* clockGroup_ = nullptr;
    QButtonGroup* clockMode_ = nullptr;
    QButtonGroup* frequency_ = nullptr;
    QLabel* note_ = nullptr;
    bool filling_ = false;
};

#pragma once
// The instrument's trigger output: which module drives it and its polarity.

#include "uikit/PropertyPage.h"

class QButtonGroup;

class CHWOptionTriggerPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CHWOptionTriggerPropPg(QWidget* parent = nullptr);

    int source = 0;                // 0 analyzer, 1 protocol checker, 2 exerciser, 3 statistics
    int polarity = 0;              // 0 active high, 1 active low
    bool exerciserShown = true;    // "&Exerciser" only with a usable exerciser

    void Fill();
    void Collect();
    QButtonGroup* SourceButtons() const { return source_; }
    QButtonGroup* PolarityButtons() const { return polarity_; }

private:
    QButtonGroup* source_;
    QButtonGroup* polarity_;
};

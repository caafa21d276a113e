#pragma once
// The in-cell edit of cells with a mask: typed characters must fit the mask
// character at the caret, and literals are typed by the edit itself.

#include "grid/ui/CMaskedTyping.h"
#include "grid/ui/CPCEditBase.h"

#include <string>

namespace grid {

class CPCMaskedEdit : public CPCEditBase {
    Q_OBJECT
public:
    explicit CPCMaskedEdit(QWidget* parent = nullptr);

    // An empty mask switches masking off; otherwise the text is limited to
    // the mask's positions and rebuilt to fit it.
    void SetMask(const std::string& mask) { typing_.SetMask(mask); }
    const CMaskEngine& Mask() const { return typing_.Mask(); }
    // Whether c may be typed at the caret (literals before it are typed).
    bool AcceptChar(QChar c);
    void ApplyMask() { typing_.ApplyMask(); }

protected:
    bool TypeCharacter(QChar c) override;
    void OnFocusGained() override;
    void OnFocusLost() override;

    CMaskedTyping typing_{this};
};

} // namespace grid

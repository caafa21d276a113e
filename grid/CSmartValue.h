#pragma once
// The logic of the numeric edit with a linked slider: which typed
// characters pass, the value range (direct, or mapped onto a slider range
// of its own), and the conversions between the text and the slider
// position.

#include <climits>
#include <cstdint>
#include <string>

namespace grid {

class CSmartValue {
public:
    // Character classes: 1 digit, 2 letter, 4 float, 8 other, 16 signed
    // digit, 32 underscore, 64 hex.
    static unsigned CharClasses(char c);
    // Control characters always pass; others when their classes share a bit
    // with the allowed mask.
    bool CharPasses(char c) const;
    unsigned AllowedMask() const { return allowed_; }
    void SetAllowedMask(unsigned mask) { allowed_ = mask; }

    // Direct mode: value and slider share the range.
    void SetRange(int minimum, int maximum, int ticks);
    // Mapped mode: the value runs from minimum to maximum, the slider from 0
    // to sliderMaximum.
    void SetSliderRange(int minimum, int maximum, int ticks, int sliderMaximum);
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    bool IsMapped() const { return mapped_; }
    int SliderMinimum() const { return mapped_ ? 0 : min_; }
    int SliderMaximum() const { return mapped_ ? sliderMax_ : max_; }
    // The slider's tick frequency: (span + ticks / 2) / ticks.
    int TickFrequency() const;

    // The slider moved to p: false when p is the last position seen;
    // otherwise *text is the value for p.
    bool SliderMoved(int p, std::string* text);
    // The edit lost the focus with this text: the value is bounded to the
    // range and the slider position returned. When it had to be bounded,
    // *rewritten is set to the text of that position and *bounded to true.
    int TextCommitted(const std::string& text, std::string* rewritten, bool* bounded);
    // False outside the range; otherwise *text is the value's text.
    bool SetValue(int value, std::string* text) const;

    int ValueOfSlider(int p) const;
    int SliderOfValue(int value) const;
    static std::string Format(int value);
    static int ParseDecimal(const std::string& text);

private:
    void SetRanges(bool mapped, int minimum, int maximum, int ticks, int sliderMaximum);
    unsigned allowed_ = 1;
    int ticks_ = 0;
    bool mapped_ = false;
    int min_ = 0, max_ = 0;
    int sliderMax_ = 0;
    int lastSlider_ = INT_MIN;
};

} // namespace grid

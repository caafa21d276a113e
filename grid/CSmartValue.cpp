#include "grid/CSmartValue.h"

#include <cerrno>
#include <cstdlib>

namespace grid {

unsigned CSmartValue::CharClasses(char c)
{
    if (c >= '0' && c <= '9') return 1 | 4 | 16 | 64;
    if (c == 'e' || c == 'E') return 2 | 4 | 64;
    if (c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return 2 | 64;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 2;
    if (c == '-') return 4 | 16;
    if (c == '.') return 4;
    if (c == '_') return 8 | 32;
    return 8;
}

bool CSmartValue::CharPasses(char c) const
{
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
    return (CharClasses(c) & allowed_) != 0;
}

void CSmartValue::SetRange(int minimum, int maximum, int ticks) { SetRanges(false, minimum, maximum, ticks, 0); }

void CSmartValue::SetSliderRange(int minimum, int maximum, int ticks, int sliderMaximum)
{
    SetRanges(true, minimum, maximum, ticks, sliderMaximum);
}

void CSmartValue::SetRanges(bool mapped, int minimum, int maximum, int ticks, int sliderMaximum)
{
    mapped_ = mapped;
    min_ = minimum;
    max_ = maximum;
    ticks_ = ticks;
    sliderMax_ = sliderMaximum;
    // Digits, and the minus sign when the range reaches below zero.
    allowed_ = minimum < 0 ? 17 : 1;
    lastSlider_ = INT_MIN;
}

int CSmartValue::TickFrequency() const
{
    if (ticks_ <= 0) return 0;
    const long long span = static_cast<long long>(SliderMaximum()) - SliderMinimum();
    return static_cast<int>((span + ticks_ / 2) / ticks_);
}

std::string CSmartValue::Format(int value) { return std::to_string(value); }

int CSmartValue::ParseDecimal(const std::string& text)
{
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < INT_MIN) return INT_MIN;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

int CSmartValue::ValueOfSlider(int p) const
{
    if (!mapped_) return p;
    const long long sliderSpan = sliderMax_;
    if (sliderSpan == 0) return min_;
    const long long valueSpan = static_cast<long long>(max_) - min_;
    return static_cast<int>(valueSpan * p / sliderSpan + min_);
}

int CSmartValue::SliderOfValue(int value) const
{
    if (!mapped_) return value;
    const long long valueSpan = static_cast<long long>(max_) - min_;
    if (valueSpan == 0) return 0;
    return static_cast<int>((static_cast<long long>(value) - min_) * sliderMax_ / valueSpan);
}

bool CSmartValue::SliderMoved(int p, std::string* text)
{
    if (p == lastSlider_) return false;
    lastSlider_ = p;
    *text = Format(ValueOfSlider(p));
    return true;
}

int CSmartValue::TextCommitted(const std::string& text, std::string* rewritten, bool* bounded)
{
    int value = ParseDecimal(text);
    *bounded = false;
    if (value < min_) {
        value = min_;
        *bounded = true;
    } else if (value > max_) {
        value = max_;
        *bounded = true;
    }
    const int position = SliderOfValue(value);
    if (*bounded) {
        lastSlider_ = INT_MIN;
        SliderMoved(position, rewritten);
    }
    return position;
}

bool CSmartValue::SetValue(int value, std::string* text) const
{
    if (value < min_ || value > max_) return false;
    *text = Format(value);
    return true;
}

} // namespace grid

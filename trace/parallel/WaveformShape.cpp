#include "trace/parallel/WaveformShape.h"

#include "trace/parallel/TraceCellTexts.h"

int WaveformSlant(int width)
{
    return width >= 21 ? 4 : width >= 13 ? 2 : 0;
}

bool WaveformDrawsText(int width, bool heading)
{
    return heading || width > 20;
}

bool WaveformUsesShadowPen(std::uint32_t flags)
{
    return (flags & 0x7FE0000u) != 0;
}

CWaveSegment WaveformGridLine(const CWaveCellBox& b)
{
    const int x = b.leftEdge ? b.left : (b.left + b.right) / 2;
    return {x, b.top, x, b.bottom + 1};
}

std::vector<CWaveSegment> WaveformSegments(std::uint32_t flags, const CWaveCellBox& b)
{
    const int L = b.left, R = b.right, t = b.top, u = b.bottom;
    const int w = R - L + 1;
    const int high = t + (u - t) / 5 - 1;
    const int low = t + 4 * (u - t) / 5 + 1;
    const int mid = (low + t + (u - t) / 5) / 2;
    const int s = WaveformSlant(w);
    const int cx = b.textCenter;
    const int boxTop = t + (u - t) / 5, boxBottom = t + 4 * (u - t) / 5;
    std::vector<CWaveSegment> v;
    if (flags & kDrawHigh)
        return {{L, high, R + 1, high}};
    if (flags & kDrawBusSteady)
        return {{L, high, R + 1, high}, {L, low, R + 1, low}};
    if (flags & kDrawLow)
        return {{L, low, R + 1, low}};
    if (flags & kDrawFalling)
        return {{L, high, L + s, low}, {L + s, low, R + 1, low}};
    if (flags & kDrawRising)
        return {{L, low, L + s, high}, {L + s, high, R + 1, high}};
    if (flags & kDrawBusChange)
        return {{L, high, L + s, low}, {L + s, low, R + 1, low}, {L, low, L + s, high}, {L + s, high, R + 1, high}};
    if (flags & kDrawClock)
        return {{L, high, L + s, low},
                {L + s, low, L + w / 2 - s / 2, low},
                {L + w / 2 - s / 2, low, L + s / 2 + w / 2, high},
                {L + s / 2 + w / 2, high, R + 1, high}};
    if (flags & kDrawUnderline)
        return {{L + 4, low, R - 3, low}};
    if (flags & kDrawStartNoBox) {
        v.push_back({cx, mid, R + 3, mid});
        if (flags & (kDrawBoxDown | kDrawBoxBoth))
            v.push_back({cx, mid, cx, u + 3});
        if (flags & (kDrawBoxBoth | kDrawBoxUp))
            v.push_back({cx, t - 2, cx, mid});
        return v;
    }
    if (flags & (kDrawBoxSingle | kDrawBoxDown | kDrawBoxBoth | kDrawBoxUp)) {
        const int bl = b.textLeft - 1, br = b.textRight + 1;
        v = {{bl, boxTop, br, boxTop}, {br, boxTop, br, boxBottom}, {br, boxBottom, bl, boxBottom},
             {bl, boxBottom, bl, boxTop}, {br, mid, R + 3, mid}};
        if (flags & (kDrawBoxDown | kDrawBoxBoth))
            v.push_back({cx, boxBottom, cx, u + 3});
        if (flags & (kDrawBoxBoth | kDrawBoxUp))
            v.push_back({cx, t - 2, cx, boxTop});
        return v;
    }
    if (flags & kDrawTreeThrough)
        return {{cx, t - 2, cx, u + 3}};
    if (flags & kDrawTickDown)
        return {{L - 2, mid, L + 10, mid}, {L + 5, mid, L + 5, u + 1}};
    if (flags & kDrawTickThrough)
        return {{L + 5, mid, L + 10, mid}, {L + 5, t - 2, L + 5, u + 1}};
    if (flags & kDrawTickFromTop)
        return {{L + 5, mid, L + 10, mid}, {L + 5, mid, L + 5, t - 2}};
    if (flags & kDrawTickOnly)
        return {{L - 2, mid, L + 10, mid}};
    const int x = b.leftEdge ? L : (L + R) / 2;
    if (flags & kDrawRulerLong)
        return {{x, u - 5, x, u}};
    if (flags & kDrawRulerShort)
        return {{x, u - 3, x, u}};
    return v;
}

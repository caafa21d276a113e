/*
 * Converts a font's pixel height to points and writes a CSS text around that size and a face name.
 * The result of StyleSheetPointSize is meant as the size given to BuildStyleSheet, which scales
 * the headings from it.
 */
#include "trace/serial/SerialDetailsStyleSheet.h"

#include <cstdio>
#include <cstdlib>

namespace serialdetails {

int StyleSheetPointSize(int heightPixels, int dpiY)
{
    // Works in tenths of a point (72 points an inch, times 10) so the next line can round: 13
    // pixels at 96 give 97, then 10 points. Widening comes before llabs, so the smallest int has a
    // valid absolute value.
    const long long tenths = std::llabs(static_cast<long long>(heightPixels)) * 720 / (dpiY > 0 ? dpiY : 96);
    return static_cast<int>((tenths + 5) / 10);
}

std::string BuildStyleSheet(int s, const std::string& f)
{
    std::string out;
    // Each form needs exactly one %d and must end at "font-family:". The face is appended outside
    // the buffer, so its length cannot truncate the rule.
    const auto line = [&](const char* form, int size) {
        char buf[160];
        std::snprintf(buf, sizeof buf, form, size);
        out += buf;
        out += f;
        out += "; font-weight:bold}\r\n";
    };
    char buf[160];
    std::snprintf(buf, sizeof buf, "body {font-size: %dpt; color:black; font-family:", s);
    out += buf;
    out += f + "}\r\n";
    line("p {font-size: %dpt; color:black; font-family:", s);
    // Tenths of the base size, rounded: 9 points give 131 / 10 = 13.
    line("h1 {font-size: %dpt; color:black; font-family:", (14 * s + 5) / 10);
    line("h2 {font-size: %dpt; color:#ff9900; font-family:", (13 * s + 5) / 10);
    line("h3 {font-size: %dpt; color:#ff9900; font-family:", (12 * s + 5) / 10);
    line("h4 {font-size: %dpt; color:black; font-family:", s);
    line("h5 {font-size: %dpt; color:#ff9900; font-family:", (9 * s + 5) / 10);
    out += "h6 {font-size: 65%; color:#626262; font-family:" + f + "; font-weight:normal}\r\n";
    out += "pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}\r\n"
           "code {color:#990000; font-family:Arial}\r\n"
           "a:link {text-decoration:none; color:blue}\r\n"
           "a:hover {text-decoration:underline; color:blue}\r\n"
           "sub {font-size:65%; vertical-align:bottom}\r\n"
           "sup {font-size:65%; vertical-align:top}\r\n"
           "big {font-size:125%}\r\n"
           "small {font-size:75%}\r\n"
           ".cpp-comment {color:green; font-style:italic}\r\n";
    return out;
}

} // namespace serialdetails

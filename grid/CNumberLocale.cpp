/*
 * Turns plain decimal text into a locale's written form, and reads locale text back as a number,
 * an amount or a day count. One record is shared by the whole program, but the methods use the
 * fields of the object they are called on, so callers who want the shared conventions go through
 * Current(). Formatting works on digit characters rather than on a double, so rounding is exact in
 * decimal. The number readers strip or translate the locale's symbols and hand the rest to strtod;
 * dates are split into integers here, then checked and converted by OleDateFromParts.
 */
#include "grid/CNumberLocale.h"

#include "grid/COleDate.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace grid {

namespace {

// Built on first use, so it is ready even for another file's static initialiser; it starts with
// the struct's default values.
CNumberLocale& CurrentLocale()
{
    static CNumberLocale locale;
    return locale;
}

void RemoveAll(std::string* text, const std::string& piece)
{
    // An empty piece is found at every position and erases nothing, so the loop would never end.
    if (piece.empty())
        return;
    for (std::size_t at = text->find(piece); at != std::string::npos; at = text->find(piece, at))
        text->erase(at, piece.size());
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to)
        return;
    for (std::size_t at = text->find(from); at != std::string::npos; at = text->find(from, at)) {
        text->replace(at, from.size(), to);
        // Step over the inserted text, or a replacement that contains from would be found again.
        at += to.size();
    }
}

// Adds one unit to the last digit of a digit string; true when it carried
// out of the first digit.
bool Increment(std::string* digits)
{
    // Works from the right: "199" becomes "200" and returns false; "99" becomes "00" and returns
    // true, leaving the caller to put a 1 in front.
    for (std::size_t i = digits->size(); i-- > 0;) {
        if ((*digits)[i] == '9') {
            (*digits)[i] = '0';
        } else {
            ++(*digits)[i];
            return false;
        }
    }
    return true;
}

} // namespace

const CNumberLocale& CNumberLocale::Current() { return CurrentLocale(); }

// Assigns into the shared record, so references already taken from Current() see the new values
// too.
void CNumberLocale::SetCurrent(const CNumberLocale& locale) { CurrentLocale() = locale; }

bool CNumberLocale::FormatNumber(const std::string& plain, int digits, std::string* out) const
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < plain.size() && plain[pos] == '-') {
        negative = true;
        ++pos;
    }
    std::string whole, fraction;
    while (pos < plain.size() && std::isdigit(static_cast<unsigned char>(plain[pos])))
        whole += plain[pos++];
    if (pos < plain.size() && plain[pos] == '.') {
        ++pos;
        while (pos < plain.size() && std::isdigit(static_cast<unsigned char>(plain[pos])))
            fraction += plain[pos++];
    }
    // Leftover characters, such as a grouping separator or an exponent, refuse the text, and so
    // does a lone "-" or "." without digits. *out is untouched on failure.
    if (pos != plain.size() || (whole.empty() && fraction.empty()) || digits < 0 || digits > 99)
        return false;
    // Round to the wanted decimals.
    const bool roundUp = fraction.size() > static_cast<std::size_t>(digits) && fraction[static_cast<std::size_t>(digits)] >= '5';
    // Pads as well as cuts: "5" with three decimals becomes "500". The deciding digit is read
    // before this, because it may be cut off here.
    fraction.resize(static_cast<std::size_t>(digits), '0');
    if (roundUp) {
        // A carry out of the decimals goes into the whole part: "0.996" with two decimals turns
        // "99" into "00" and 0 into 1, giving "1.00". With no decimals, rounding up goes straight
        // there, so "999.5" becomes "1000".
        if (Increment(&fraction) || digits == 0) {
            if (whole.empty())
                whole = "0";
            if (Increment(&whole))
                whole.insert(whole.begin(), '1');
        }
    }
    // Strip leading zeros of the whole part; the locale decides whether a
    // single zero stands before the separator.
    std::size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? std::string() : whole.substr(first);
    // Without decimals the zero stays whatever leadingZero says, or the result would be empty.
    if (whole.empty() && (leadingZero || digits == 0))
        whole = "0";
    std::string grouped;
    if (grouping > 0) {
        const std::size_t group = static_cast<std::size_t>(grouping);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // A separator goes in where the digits still to come fill whole groups: for "1234567"
            // by threes that is at i = 1 (six left) and i = 4 (three left), giving "1,234,567".
            if (i > 0 && (whole.size() - i) % group == 0)
                grouped += thousandsSeparator;
            grouped += whole[i];
        }
    } else {
        grouped = whole;
    }
    std::string number = grouped;
    if (digits > 0)
        number += decimalSeparator + fraction;
    // A value that rounds to zero loses its sign.
    if (negative && (whole.find_first_not_of('0') != std::string::npos || fraction.find_first_not_of('0') != std::string::npos)) {
        switch (negativeOrder) {
        case 0: number = "(" + number + ")"; break;
        case 2: number = "- " + number; break;
        case 3: number += "-"; break;
        case 4: number += " -"; break;
        default: number = "-" + number; break;
        }
    }
    *out = number;
    return true;
}

double CNumberLocale::ParseNumber(const std::string& text) const
{
    std::string plain = text;
    // Thousands separators must go before the decimal separator becomes ".". Where "." groups and
    // "," is the decimal sign, "1.234,5" becomes "1234,5" and then "1234.5"; the other order would
    // delete the decimal point.
    RemoveAll(&plain, thousandsSeparator);
    RemoveAll(&plain, currencySymbol);
    ReplaceAll(&plain, decimalSeparator, ".");
    return std::strtod(plain.c_str(), nullptr);
}

bool CNumberLocale::ParseCurrency(const std::string& text, double* value) const
{
    std::string plain = text;
    bool negative = false;
    RemoveAll(&plain, currencySymbol);
    RemoveAll(&plain, thousandsSeparator);
    ReplaceAll(&plain, decimalSeparator, ".");
    std::string clean;
    for (char c : plain) {
        // A bracket or minus sign anywhere makes the amount negative, and several count once:
        // "(12.00)" and "-12.00" both give -12.
        if (c == '(' || c == ')' || c == '-')
            negative = true;
        else if (c != ' ')
            clean += c;
    }
    if (clean.empty())
        return false;
    char* end = nullptr;
    const double amount = std::strtod(clean.c_str(), &end);
    // Unlike ParseNumber, the whole text must be used up: "12abc" is refused here, where
    // ParseNumber would return 12.
    if (end == clean.c_str() || *end != '\0')
        return false;
    *value = negative ? -amount : amount;
    return true;
}

int CNumberLocale::ParseDate(const std::string& text, double* value) const
{
    // Split into numbers; the am/pm marker is looked for separately.
    std::vector<int> numbers;
    std::vector<char> after; // the separator after each number
    bool pmMark = false, amMark = false;
    std::string upper;
    for (char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto mark = [&](const std::string& m) {
        std::string u;
        for (char c : m)
            u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return !u.empty() && upper.find(u) != std::string::npos;
    };
    pmMark = mark(pm);
    amMark = mark(am);
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            long n = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // Further digits are skipped once n reaches 100000, so n stays below a million and
                // fits an int however long the run is.
                if (n < 100000)
                    n = n * 10 + (text[i] - '0');
                ++i;
            }
            numbers.push_back(static_cast<int>(n));
            after.push_back(i < text.size() ? text[i] : '\0');
        } else if (std::isalpha(c)) {
            std::size_t j = i;
            while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
                ++j;
            std::string word = upper.substr(i, j - i);
            auto same = [&](const std::string& m) {
                std::string u;
                for (char ch : m)
                    u += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                return u == word;
            };
            // Words other than the two markers, such as a month name, make the text no date.
            if (!same(am) && !same(pm))
                return 1;
            i = j;
        } else {
            ++i;
        }
    }
    // Three numbers make a date; up to three more are hour, minute and second.
    if (numbers.size() < 3 || numbers.size() > 6)
        return 1;
    const char dateSep = dateSeparator.empty() ? '/' : dateSeparator[0];
    if (after[0] != dateSep || after[1] != dateSep)
        return 1;
    int year, month, day;
    switch (dateOrder) {
    case 1: day = numbers[0]; month = numbers[1]; year = numbers[2]; break;
    case 2: year = numbers[0]; month = numbers[1]; day = numbers[2]; break;
    default: month = numbers[0]; day = numbers[1]; year = numbers[2]; break;
    }
    // Two-digit years: 29 becomes 2029 and 30 becomes 1930; 100 and above stay as written.
    if (year < 30 && numbers.size() >= 3)
        year += 2000;
    else if (year < 100)
        year += 1900;
    int hour = numbers.size() > 3 ? numbers[3] : 0;
    const int minute = numbers.size() > 4 ? numbers[4] : 0;
    const int second = numbers.size() > 5 ? numbers[5] : 0;
    // 12 PM stays 12 and 12 AM becomes 0; an hour already above 12 is left alone.
    if (pmMark && hour < 12)
        hour += 12;
    else if (amMark && hour == 12)
        hour = 0;
    // The shape was right but a part is out of range, as in 31 February, hence 2 and not 1.
    if (!OleDateFromParts(year, month, day, hour, minute, second, value))
        return 2;
    return 0;
}

} // namespace grid

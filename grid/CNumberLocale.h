#pragma once
// The user's number, currency and date conventions as the cells format and
// read them. The GUI fills the current record from the system locale; tests
// set the English (United States) one.

#include <string>

namespace grid {

struct CNumberLocale {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    int grouping = 3;
    int leadingZero = 1;   // 1: "0.5", 0: ".5"
    int negativeOrder = 1; // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
    std::string currencySymbol = "$";
    int dateOrder = 0;     // 0 month-day-year, 1 day-month-year, 2 year-month-day
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::string am = "AM";
    std::string pm = "PM";

    static CNumberLocale EnglishUS() { return CNumberLocale{}; }
    static const CNumberLocale& Current();
    static void SetCurrent(const CNumberLocale& locale);

    // Formats a plain number text ("-1234.5", ".25") with the given number
    // of decimals, rounding half away from zero; false when the text is not
    // a plain number.
    bool FormatNumber(const std::string& plain, int digits, std::string* out) const;
    // Replaces the decimal separator by ".", drops the thousands separators
    // and the currency symbol and reads the leading number (0 when none).
    double ParseNumber(const std::string& text) const;
    // Reads a currency amount ("$1,234.56", "(12.00)"); false when none.
    bool ParseCurrency(const std::string& text, double* value) const;
    // Reads a date with an optional time in this locale's order: 0 when it
    // is a date, 1 when the text is not a date, 2 when it is out of range.
    int ParseDate(const std::string& text, double* value) const;
};

} // namespace grid

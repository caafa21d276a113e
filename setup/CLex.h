#pragma once
// One token of an event or counter expression: its place in the expression
// text, its text, its type and the precedence class derived from the type.

#include <cstdint>
#include <string>

namespace plat {
class Archive;
}

class CLex {
public:
    // Token types.
    enum Type : std::uint32_t {
        kName = 0, kNumber = 1, kPlus = 2, kMinus = 3, kTimes = 4, kDivide = 5,
        kOpen = 6, kClose = 7, kUnary = 8, kNot = 9,
    };
    // Value classes: 1 additive, 2 multiplicative, 3 unary, 4 parentheses, 5 operands, 0 none.

    CLex() = default;
    virtual ~CLex() = default;
    CLex(const CLex&) = default;
    CLex& operator=(const CLex&) = default;

    // Stores type, text and position; derives the value class; a number
    // token takes its value from the leading number of its text.
    void SetToken(std::uint32_t type, const std::string& text, std::uint32_t position);

    std::uint32_t GetType() const { return type_; }
    const std::string& GetText() const { return text_; }
    std::uint32_t GetPosition() const { return position_; }
    double GetValue() const { return value_; }
    std::uint32_t GetValueClass() const { return valueClass_; }
    std::uint32_t GetMark() const { return mark_; }
    void SetMark(std::uint32_t mark) { mark_ = mark; }

    // Throws plat::ArchiveError on a truncated or unknown body (the token is
    // then unchanged). A loaded token has mark 0.
    void Serialize(plat::Archive& ar);

    static std::uint32_t ValueClassOf(std::uint32_t type);
    static constexpr std::uint32_t kVersion = 1;

private:
    std::uint32_t position_ = 0;
    std::uint32_t mark_ = 0;
    double value_ = 0.0;
    std::string text_;
    std::uint32_t type_ = 0;
    std::uint32_t valueClass_ = 0;
};

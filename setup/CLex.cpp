/*
 * Fills expression tokens and moves them to and from an archive. SetToken derives the precedence
 * class from the type and, for a number, the value from the text. Serialize stores both results
 * beside the text and reads them back without deriving them again.
 */
#include "setup/CLex.h"

#include "platform/Archive.h"
#include "platform/Text.h"

#include <charconv>

namespace {

// The leading decimal number of a text (blanks and a sign allowed first), 0 when none.
double LeadingNumber(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double v = 0.0;
    // from_chars takes no leading blanks or plus sign, hence the skipping above. It stops at the
    // first character that does not fit, so " -2.5x" gives -2.5.
    const auto result = std::from_chars(p, end, v, std::chars_format::general);
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -v : v;
}

} // namespace

std::uint32_t CLex::ValueClassOf(std::uint32_t type)
{
    switch (type) {
    case kName:
    case kNumber: return 5;
    case kPlus:
    case kMinus: return 1;
    case kTimes:
    case kDivide: return 2;
    case kOpen:
    case kClose: return 4;
    case kUnary:
    case kNot: return 3;
    default: return 0;
    }
}

void CLex::SetToken(std::uint32_t type, const std::string& text, std::uint32_t position)
{
    type_ = type;
    text_ = text;
    position_ = position;
    valueClass_ = ValueClassOf(type);
    if (type == kNumber)
        value_ = LeadingNumber(text);
}

void CLex::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << position_ << mark_ << value_;
        ar.WriteString(text_);
        ar << type_ << valueClass_;
        return;
    }
    std::uint32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of an expression token.", version));
    CLex t;
    ar >> t.position_ >> t.mark_ >> t.value_;
    t.text_ = ar.ReadString();
    ar >> t.type_ >> t.valueClass_;
    // The stored mark is read only to keep the archive position in step. This token is replaced
    // after all reads have succeeded.
    t.mark_ = 0;
    *this = t;
}

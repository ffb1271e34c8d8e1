#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace halvik {

// The numeric value of one field of a comma/line text file (a plot file), fed
// one character at a time so that a field of any length is read in constant
// memory.
//
// The value is the longest leading part of the field that forms a number: an
// optional sign, digits with at most one "." (never a comma), and an optional
// exponent introduced by E or D in either case ("1.5D3" is 1500). Blanks, tabs
// and line feeds anywhere in the field are passed over, so "1 234" is 1234 and
// "- 5" is -5. "&H" and "&O" start a hexadecimal or an octal integer, read as
// a non-negative number ("&HFF" is 255). A field that does not begin with a
// number is 0; a number too large for a double is the largest double of its
// sign, one too small is 0. NumericValue reads a text box's text by this same
// rule.
class FieldValue {
public:
    // Starts a new field.
    void Reset();

    // Takes the next character of the field. Returns false once the number is
    // complete: the rest of the field cannot change the value.
    bool Feed(char c);

    [[nodiscard]] double Value() const;

    // The value of a whole field.
    [[nodiscard]] static double Of(std::string_view field);

private:
    enum class State : std::uint8_t {
        Start,       // nothing but blanks yet
        AfterSign,   // a sign, no digit or point yet
        Whole,       // digits before the point
        Fraction,    // after the point
        ExpStart,    // after E or D
        ExpSign,     // after the exponent's sign
        ExpDigits,   // in the exponent's digits
        Ampersand,   // after a leading "&"
        Hex,         // after "&H"
        Octal,       // after "&O"
        Done,
    };

    // Enough digits to round any decimal text to the nearest double; digits
    // beyond these cannot change the result except in contrived ties.
    static constexpr int kMaxDigits = 800;
    // Exponents are clamped here: far beyond the range of a double either way.
    static constexpr std::int32_t kExponentLimit = 100000;

    void AddDigit(char digit, bool afterPoint);

    State m_state = State::Start;
    bool m_negative = false;
    bool m_exponentNegative = false;
    bool m_anyDigit = false;             // a mantissa digit was seen
    int m_digitCount = 0;                // significant digits kept in m_digits
    std::int32_t m_scale = 0;            // value = m_digits x 10^(m_scale + m_exponent)
    std::int32_t m_exponent = 0;
    double m_integer = 0;                // the &H / &O value
    std::array<char, kMaxDigits> m_digits{};
};

} // namespace halvik

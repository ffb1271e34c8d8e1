/*
 * Reads the number at the start of a field one character at a time. Feed moves a state machine
 * through sign, whole digits, fraction, exponent and the &H/&O integers. AddDigit keeps up to
 * kMaxDigits significant digits and tracks the decimal point in m_scale. Value rebuilds "digits e
 * power" text and parses it with from_chars. An object must be Reset before it reads another
 * field; Of builds a fresh one for each field.
 */
#include "FieldValue.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace halvik {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsExponentMark(char c)
{
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr double kLargest = std::numeric_limits<double>::max();

} // namespace

void FieldValue::Reset()
{
    m_state = State::Start;
    m_negative = false;
    m_exponentNegative = false;
    m_anyDigit = false;
    m_digitCount = 0;
    m_scale = 0;
    m_exponent = 0;
    m_integer = 0;
}

void FieldValue::AddDigit(char digit, bool afterPoint)
{
    m_anyDigit = true;
    // "0.05": the whole '0' is skipped, the fractional '0' moves m_scale to -1, and '5' is kept
    // with m_scale -2, giving 5e-2.
    if (m_digitCount == 0 && digit == '0') {
        // Leading zeros carry no digit, only the place of the point.
        if (afterPoint && m_scale > -kExponentLimit)
            --m_scale;
        return;
    }
    // Past kMaxDigits a fractional digit is dropped and leaves m_scale alone, since it only adds
    // precision.
    if (m_digitCount < kMaxDigits) {
        m_digits[std::size_t(m_digitCount++)] = digit;
        if (afterPoint)
            --m_scale;
    } else if (!afterPoint && m_scale < kExponentLimit) {
        ++m_scale; // a whole digit past the kept ones still moves the point
    }
}

bool FieldValue::Feed(char c)
{
    // Once Done, later characters are refused, so the rest of the field cannot change the value.
    if (m_state == State::Done)
        return false;
    if (IsBlank(c))
        return true;
    switch (m_state) {
    case State::Start:
        if (c == '&') {
            m_state = State::Ampersand;
            return true;
        }
        if (c == '+' || c == '-') {
            m_negative = c == '-';
            m_state = State::AfterSign;
            return true;
        }
        // A field with no sign starts its number here, as if a "+" had come before it.
        [[fallthrough]];
    case State::AfterSign:
        if (IsDigit(c)) {
            AddDigit(c, false);
            m_state = State::Whole;
        } else if (c == '.') {
            m_state = State::Fraction;
        } else {
            m_state = State::Done;
        }
        break;
    case State::Whole:
        if (IsDigit(c))
            AddDigit(c, false);
        else if (c == '.')
            m_state = State::Fraction;
        else if (IsExponentMark(c))
            m_state = m_anyDigit ? State::ExpStart : State::Done;
        else
            m_state = State::Done;
        break;
    case State::Fraction:
        if (IsDigit(c))
            AddDigit(c, true);
        else if (IsExponentMark(c))
            m_state = m_anyDigit ? State::ExpStart : State::Done;
        else
            m_state = State::Done;
        break;
    case State::ExpStart:
        if (c == '+' || c == '-') {
            m_exponentNegative = c == '-';
            m_state = State::ExpSign;
            break;
        }
        [[fallthrough]];
    case State::ExpSign:
    case State::ExpDigits:
        if (IsDigit(c)) {
            // The exponent stops growing at the limit, so a long run of exponent digits cannot
            // overflow the int32.
            if (m_exponent < kExponentLimit)
                m_exponent = m_exponent * 10 + (c - '0');
            m_state = State::ExpDigits;
        } else {
            m_state = State::Done;
        }
        break;
    case State::Ampersand:
        if (c == 'H' || c == 'h')
            m_state = State::Hex;
        else if (c == 'O' || c == 'o')
            m_state = State::Octal;
        else
            m_state = State::Done;
        break;
    case State::Hex:
    case State::Octal: {
        const int base = m_state == State::Hex ? 16 : 8;
        const int digit = HexDigit(c);
        // Octal rejects 8, 9 and the letters; hexadecimal accepts both cases of A to F.
        if (digit < 0 || digit >= base) {
            m_state = State::Done;
        } else if (m_integer > (kLargest - digit) / base) {
            m_integer = kLargest;
        } else {
            m_integer = m_integer * base + digit;
        }
        break;
    }
    case State::Done:
        break;
    }
    return m_state != State::Done;
}

double FieldValue::Value() const
{
    // A hex or octal value is never negative, because "-&" ends the number in AfterSign.
    if (m_integer != 0)
        return m_integer;
    if (m_digitCount == 0)
        return 0.0; // no digit, or only zeros: never a negative zero
    // An exponent without digits ("2E", "2E-") stays 0: the number stops before it.
    const std::int32_t exponent = m_exponentNegative ? -m_exponent : m_exponent;
    // "1.5D3": the digits are "15", m_scale is -1 and the exponent is 3, so power is 2 and the
    // text is "15e2", which gives 1500.
    const std::int32_t power = m_scale + exponent;

    // digits, "e", the power: at most kMaxDigits + 1 + 12 characters
    std::array<char, kMaxDigits + 16> text{};
    char* out = text.data();
    for (int i = 0; i < m_digitCount; ++i)
        *out++ = m_digits[std::size_t(i)];
    *out++ = 'e';
    const auto [end, ec] = std::to_chars(out, text.data() + text.size(), power);
    if (ec != std::errc())
        return 0.0;

    double value = 0;
    const auto result = std::from_chars(text.data(), end, value);
    // "1e-400": one digit plus a power of -400 is negative, so the value underflows to 0.
    if (result.ec == std::errc::result_out_of_range) {
        // The magnitude is m_digitCount + power decimal places: positive means too large.
        value = std::int64_t(m_digitCount) + power > 0 ? kLargest : 0.0;
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    // Returning here keeps an underflowed negative value from becoming -0.
    if (value == 0)
        return 0.0;
    return m_negative ? -value : value;
}

double FieldValue::Of(std::string_view field)
{
    // A new object per call starts in Start, so no Reset is needed.
    FieldValue value;
    for (const char c : field)
        if (!value.Feed(c))
            break;
    return value.Value();
}

} // namespace halvik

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
    state_ = State::Start;
    negative_ = false;
    exponentNegative_ = false;
    anyDigit_ = false;
    digitCount_ = 0;
    scale_ = 0;
    exponent_ = 0;
    integer_ = 0;
}

void FieldValue::AddDigit(char digit, bool afterPoint)
{
    anyDigit_ = true;
    if (digitCount_ == 0 && digit == '0') {
        // Leading zeros carry no digit, only the place of the point.
        if (afterPoint && scale_ > -kExponentLimit)
            --scale_;
        return;
    }
    if (digitCount_ < kMaxDigits) {
        digits_[std::size_t(digitCount_++)] = digit;
        if (afterPoint)
            --scale_;
    } else if (!afterPoint && scale_ < kExponentLimit) {
        ++scale_; // a whole digit past the kept ones still moves the point
    }
}

bool FieldValue::Feed(char c)
{
    if (state_ == State::Done)
        return false;
    if (IsBlank(c))
        return true;
    switch (state_) {
    case State::Start:
        if (c == '&') {
            state_ = State::Ampersand;
            return true;
        }
        if (c == '+' || c == '-') {
            negative_ = c == '-';
            state_ = State::AfterSign;
            return true;
        }
        [[fallthrough]];
    case State::AfterSign:
        if (IsDigit(c)) {
            AddDigit(c, false);
            state_ = State::Whole;
        } else if (c == '.') {
            state_ = State::Fraction;
        } else {
            state_ = State::Done;
        }
        break;
    case State::Whole:
        if (IsDigit(c))
            AddDigit(c, false);
        else if (c == '.')
            state_ = State::Fraction;
        else if (IsExponentMark(c))
            state_ = anyDigit_ ? State::ExpStart : State::Done;
        else
            state_ = State::Done;
        break;
    case State::Fraction:
        if (IsDigit(c))
            AddDigit(c, true);
        else if (IsExponentMark(c))
            state_ = anyDigit_ ? State::ExpStart : State::Done;
        else
            state_ = State::Done;
        break;
    case State::ExpStart:
        if (c == '+' || c == '-') {
            exponentNegative_ = c == '-';
            state_ = State::ExpSign;
            break;
        }
        [[fallthrough]];
    case State::ExpSign:
    case State::ExpDigits:
        if (IsDigit(c)) {
            if (exponent_ < kExponentLimit)
                exponent_ = exponent_ * 10 + (c - '0');
            state_ = State::ExpDigits;
        } else {
            state_ = State::Done;
        }
        break;
    case State::Ampersand:
        if (c == 'H' || c == 'h')
            state_ = State::Hex;
        else if (c == 'O' || c == 'o')
            state_ = State::Octal;
        else
            state_ = State::Done;
        break;
    case State::Hex:
    case State::Octal: {
        const int base = state_ == State::Hex ? 16 : 8;
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base) {
            state_ = State::Done;
        } else if (integer_ > (kLargest - digit) / base) {
            integer_ = kLargest;
        } else {
            integer_ = integer_ * base + digit;
        }
        break;
    }
    case State::Done:
        break;
    }
    return state_ != State::Done;
}

double FieldValue::Value() const
{
    if (integer_ != 0)
        return integer_;
    if (digitCount_ == 0)
        return 0.0; // no digit, or only zeros: never a negative zero
    // An exponent without digits ("2E", "2E-") stays 0: the number stops before it.
    const std::int32_t exponent = exponentNegative_ ? -exponent_ : exponent_;
    const std::int32_t power = scale_ + exponent;

    // digits, "e", the power: at most kMaxDigits + 1 + 12 characters
    std::array<char, kMaxDigits + 16> text{};
    char* out = text.data();
    for (int i = 0; i < digitCount_; ++i)
        *out++ = digits_[std::size_t(i)];
    *out++ = 'e';
    const auto [end, ec] = std::to_chars(out, text.data() + text.size(), power);
    if (ec != std::errc())
        return 0.0;

    double value = 0;
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // The magnitude is digitCount_ + power decimal places: positive means too large.
        value = std::int64_t(digitCount_) + power > 0 ? kLargest : 0.0;
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    if (value == 0)
        return 0.0;
    return negative_ ? -value : value;
}

double FieldValue::Of(std::string_view field)
{
    FieldValue value;
    for (const char c : field)
        if (!value.Feed(c))
            break;
    return value.Value();
}

} // namespace halvik

#pragma once

#include "FieldSplitter.h"
#include "FieldValue.h"

#include <QIODevice>

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>

namespace halvik {

// Reads a comma/line text file (a plot file) field by field, in large blocks,
// with a fixed buffer whatever the size of the file or of a field. The fields
// are SplitField's (FieldSplitter.h).
//
// Well-formed fields (plain decimal numbers followed by their delimiter, all in
// the buffer) take a fast path, and counting takes quote-free stretches in
// bulk; anything else, including a field that straddles two blocks, takes the
// careful byte-wise path, which gives the same result. ReadPairs, the plot
// file's one pass, finds the ends of 64 bytes' worth of fields at once.
class FieldReader {
public:
    // 256 KiB: larger blocks read no faster from the page cache, and the buffer
    // is a visible part of the memory a reading of a short recording takes.
    static constexpr qint64 kDefaultBlockSize = qint64(1) << 18;

    // Reads from the device's current position. A block size below the default
    // only serves tests that make fields straddle blocks.
    explicit FieldReader(QIODevice& device, qint64 blockSize = kDefaultBlockSize);

    // Reads past the next field. False when no data is left (no field was read).
    [[nodiscard]] bool SkipField()
    {
        if (!Prepare())
            return false;
        const char* p = m_pos;
        if (!IsLeading(*p)) {
            while (p < m_end && !IsDelimiter(*p))
                ++p;
            if (const char* next = AfterDelimiter(p)) {
                m_pos = next;
                return true;
            }
        }
        return ReadFieldSlowly(nullptr);
    }

    // Reads the next field and returns its value (see FieldValue). nullopt when
    // no data is left (no field was read).
    [[nodiscard]] std::optional<double> ReadField()
    {
        if (!Prepare())
            return std::nullopt;
        // Fast path: [-]digits[.digits] and its delimiter, up to 19 digits.
        const char* p = m_pos;
        const bool negative = *p == '-';
        p += negative;
        std::uint64_t mantissa = 0;
        int digits = 0;
        int fraction = 0;
        while (p < m_end && IsDigit(*p)) {
            mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
            ++digits;
        }
        if (p < m_end && *p == '.') {
            ++p;
            while (p < m_end && IsDigit(*p)) {
                mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
                ++digits;
                ++fraction;
            }
        }
        // Below 2^53 the mantissa and the power of ten are exact doubles, so
        // one division rounds correctly, as the byte-wise path does.
        if (digits <= 19 && mantissa <= (std::uint64_t(1) << 53)) {
            if (const char* next = AfterDelimiter(p)) {
                m_pos = next;
                if (mantissa == 0)
                    return 0.0;
                const double value = double(mantissa) / kPowersOfTen[fraction];
                return negative ? -value : value;
            }
        }
        FieldValue value;
        if (!ReadFieldSlowly(&value))
            return std::nullopt;
        return value.Value();
    }

    // Counts the fields from here to the end of the data.
    [[nodiscard]] std::int64_t CountFields();

    // Reads every field from here to the end of the data, in pairs: the value
    // of the first field of each pair goes to take, the second is read past
    // (the records of a plot file: value, dose). Returns the number of fields
    // read, a lone last one included. The values are those ReadField gives;
    // a field of 1 to 8 digits and nothing else may come as std::uint32_t,
    // any other as a double.
    template <typename Take>
    [[nodiscard]] std::int64_t ReadPairs(Take&& take);

    // True once reading the device failed; the data then ended early.
    [[nodiscard]] bool ReadFailed() const { return m_failed; }

private:
    // Past this many bytes from the end of the buffer, the next block is read in
    // before a field starts, so that fields rarely straddle blocks.
    static constexpr qint64 kLookahead = 256;
    static constexpr double kPowersOfTen[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

    // ReadPairs looks at this many bytes from a field's start at once.
    static constexpr qint64 kWindow = 64;
    // Bytes after the buffered data that may be read (never used): a field
    // near the end of a window is read 8 bytes at a time.
    static constexpr std::size_t kSlack = 16;

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsDelimiter(char c) { return IsFieldDelimiter(c); }
    // A field that starts with a quote, a blank or a tab takes the careful path.
    static bool IsLeading(char c) { return c == '"' || IsFieldBlank(c); }

    // What 64 bytes from a field's start hold, a bit for each byte.
    struct Window {
        std::uint64_t ends = 0;    // a field ends here: a comma, a CR, or an LF not after a CR
        std::uint64_t crLf = 0;    // a CR whose LF follows (the 65th byte counts)
    };
    // p[0..64] must be buffered. p[0] is never the LF of a CR LF: p is where
    // a field starts.
    static Window Scan(const char* p);

    // The field [first, last) when it is 1 to 8 digits and nothing else, as
    // a whole number, worked out 8 bytes at a time; 8 bytes from `first` may
    // be read. nullopt for any other field.
    static std::optional<std::uint32_t> DigitsOf(const char* first, const char* last)
    {
        const auto length = std::size_t(last - first);
        if (length - 1 >= 8)
            return std::nullopt;
        std::uint64_t bytes;
        std::memcpy(&bytes, first, sizeof bytes);
        // The field's bytes moved to the end of the 8 (in memory order), '0's before them.
        const unsigned shift = unsigned(8 * (8 - length));
        constexpr std::uint64_t zeros = 0x3030303030303030;
        const std::uint64_t text = (bytes << shift) | (zeros & ((std::uint64_t(1) << shift) - 1));
        // Every byte 0x30..0x39: high nibble 3, and still 3 after adding 6.
        constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0;
        if (((text & high) | (((text + 0x0606060606060606) & high) >> 4)) != 0x3333333333333333)
            return std::nullopt;
        std::uint64_t v = text & 0x0F0F0F0F0F0F0F0F;
        v = (v * 2561) >> 8;                                   // pairs of digits
        v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;        // fours
        v = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32; // all eight
        return std::uint32_t(v);
    }

    // The value of the whole unquoted field [first, last), which does not
    // start with a blank: plain decimals ([sign]digits[.digits], up to 19
    // digits and 2^53) worked out here, anything else by FieldValue.
    static double ValueOf(const char* first, const char* last)
    {
        const char* p = first;
        const bool negative = p < last && *p == '-';
        p += p < last && (*p == '-' || *p == '+');
        std::uint64_t mantissa = 0;
        int digits = 0;
        int fraction = 0;
        while (p < last && IsDigit(*p)) {
            mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
            ++digits;
        }
        if (p < last && *p == '.') {
            ++p;
            while (p < last && IsDigit(*p)) {
                mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
                ++digits;
                ++fraction;
            }
        }
        if (p != last || digits > 19 || mantissa > (std::uint64_t(1) << 53))
            return ValueOfText(first, last);
        if (mantissa == 0)
            return 0.0; // "-0", "-", "." and "" alike, never a negative zero
        // Below 2^53 the mantissa and the power of ten are exact doubles, so
        // one division rounds correctly; a whole number needs none.
        double value = double(mantissa);
        if (fraction > 0)
            value /= kPowersOfTen[fraction];
        return negative ? -value : value;
    }
    static double ValueOfText(const char* first, const char* last);

    // Makes sure a field's worth of bytes is buffered when the data has it.
    // False when no data is left.
    bool Prepare()
    {
        if (m_end - m_pos < kLookahead && !m_eof)
            Refill();
        return m_pos != m_end;
    }

    // Where the next field starts when the field ends at p (a delimiter or the
    // end of the data), or nullptr when that depends on bytes not yet read.
    const char* AfterDelimiter(const char* p) const
    {
        if (p == m_end)
            return m_eof ? p : nullptr;
        if (*p == ',' || *p == '\n')
            return p + 1;
        if (*p != '\r')
            return nullptr;
        if (p + 1 < m_end)
            return p + 1 + (p[1] == '\n');
        return m_eof ? p + 1 : nullptr; // a CR at the end of the block may have its LF in the next
    }

    // Keeps the unread bytes, moved to the front, and reads the next block
    // behind them. False when nothing more was read.
    bool Refill();
    // -1 at the end of the data.
    int Peek();
    // The general path for one field, from m_pos: SplitField, feeding the
    // field's text to value (if any). False when no data is left.
    bool ReadFieldSlowly(FieldValue* value);

    QIODevice& m_device;
    qint64 m_blockSize = kDefaultBlockSize;
    std::unique_ptr<char[]> m_buffer;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    bool m_eof = false;
    bool m_failed = false;
};

template <typename Take>
std::int64_t FieldReader::ReadPairs(Take&& take)
{
    std::int64_t fields = 0;
    bool valueNext = true; // the next field is the first of a pair
    for (;;) {
        // Whole windows from a field's start while the window and the byte
        // after it are buffered. Where the next field starts comes from the
        // bits alone, never from a byte just read (a byte read only steers a
        // branch), so the processor works out several fields' values at once.
        const char* field = m_pos;
        while (m_end - field > kWindow) {
            const Window window = Scan(field);
            std::uint64_t ends = window.ends;
            // A field longer than the window, or a quoted or blank-led one.
            if (ends == 0 || IsLeading(*field))
                break;
            unsigned start = 0;
            for (;;) {
                const auto end = unsigned(std::countr_zero(ends));
                if (valueNext) {
                    if (const auto digits = DigitsOf(field + start, field + end))
                        take(*digits);
                    else
                        take(ValueOf(field + start, field + end));
                }
                valueNext = !valueNext;
                ++fields;
                start = end + 1 + unsigned((window.crLf >> end) & 1);
                ends &= ends - 1;
                // With another end ahead the next field starts within the window.
                if (ends == 0 || IsLeading(field[start]))
                    break;
            }
            field += start;
            if (ends != 0)
                break;
        }
        m_pos = field;
        // One field the careful way: the last ones of the buffer, a long one,
        // a quoted one; they refill the buffer as they need.
        if (valueNext) {
            const std::optional<double> value = ReadField();
            if (!value)
                break;
            take(*value);
        } else if (!SkipField()) {
            break;
        }
        valueNext = !valueNext;
        ++fields;
    }
    return fields;
}

} // namespace halvik

#pragma once

#include "FieldValue.h"

#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace halvik {

// Reads a comma/line text file (a plot file) field by field, in large blocks,
// with a fixed buffer whatever the size of the file or of a field.
//
// A field ends at a comma or at the end of a line: CR LF, or a lone CR or LF.
// Spaces and tabs before a field are skipped. A field that begins with a
// double quote runs to the closing quote, commas and line ends included; the
// quotes and whatever follows the closing quote up to the comma or line end are
// dropped. An empty line is one empty field. The end of the data ends the last
// field; a field is there whenever any byte is left, so a file that ends in a
// comma has no empty field after it, while one that ends in blanks does.
//
// Well-formed fields (plain decimal numbers followed by their delimiter, all in
// the buffer) take a fast path, and counting takes quote-free stretches in
// bulk; anything else, including a field that straddles two blocks, takes the
// careful byte-wise path, which gives the same result.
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
        if (*p != ' ' && *p != '\t' && *p != '"') {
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

    // True once reading the device failed; the data then ended early.
    [[nodiscard]] bool ReadFailed() const { return m_failed; }

private:
    // Past this many bytes from the end of the buffer, the next block is read in
    // before a field starts, so that fields rarely straddle blocks.
    static constexpr qint64 kLookahead = 256;
    static constexpr double kPowersOfTen[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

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
    // The general path for one field, from m_pos; feeds the field's text to
    // value (if any). False when no data is left.
    bool ReadFieldSlowly(FieldValue* value);

    QIODevice& m_device;
    qint64 m_blockSize = kDefaultBlockSize;
    std::unique_ptr<char[]> m_buffer;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    bool m_eof = false;
    bool m_failed = false;
};

} // namespace halvik

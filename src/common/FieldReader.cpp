#include "FieldReader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halvik {

FieldReader::FieldReader(QIODevice& device, qint64 blockSize)
    : m_device(device)
    , m_blockSize(std::max<qint64>(1, blockSize))
    , m_buffer(std::make_unique<char[]>(std::size_t(m_blockSize + kLookahead) + kSlack))
    , m_pos(m_buffer.get())
    , m_end(m_buffer.get())
{
}

bool FieldReader::Refill()
{
    if (m_eof)
        return false;
    char* const begin = m_buffer.get();
    const qint64 kept = m_end - m_pos;
    // Refill is called with fewer than kLookahead bytes left, so they always fit.
    if (kept > 0 && m_pos != begin)
        std::memmove(begin, m_pos, std::size_t(kept));
    m_pos = begin;
    m_end = begin + kept;
    const qint64 got = m_device.read(begin + kept, m_blockSize);
    if (got <= 0) {
        m_eof = true;
        m_failed = got < 0;
        return false;
    }
    m_end += got;
    return true;
}

int FieldReader::Peek()
{
    if (m_pos == m_end && !Refill())
        return -1;
    return static_cast<unsigned char>(*m_pos);
}

bool FieldReader::ReadFieldSlowly(FieldValue* value)
{
    struct Buffered {
        FieldReader& reader;
        int Peek() { return reader.Peek(); }
        void Take() { ++reader.m_pos; }
    } bytes{*this};
    if (value)
        return SplitField(bytes, [value](char c) { return value->Feed(c); });
    return SplitField(bytes, [](char) { return false; });
}

namespace {

using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 Load16(const char* p)
{
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The fields ended in [first, last), which holds no double quote and starts
// at a field: commas, CRs, and LFs other than the one of a CR LF. A field that
// begins with blanks ends at its delimiter all the same.
std::int64_t CountDelimiters(const char* first, const char* last)
{
    std::int64_t total = 0;
    const char* p = first;
    if (p < last) {
        // Nothing of this stretch comes before its first byte, which is never
        // the LF of a CR LF: the reader consumes the pair together.
        total += *p == ',' || *p == '\r' || *p == '\n';
        ++p;
    }
    // 16 bytes at a time, each compared with the byte before it for CR LF;
    // byte lanes count up to 255 rounds before they are added up.
    while (last - p >= 16) {
        Bytes16 lanes{};
        for (int round = 0; round < 255 && last - p >= 16; ++round, p += 16) {
            const Bytes16 here = Load16(p);
            const Bytes16 before = Load16(p - 1);
            lanes -= (here == ',') | (here == '\r') | ((here == '\n') & (before != '\r'));
        }
        for (int i = 0; i < 16; ++i)
            total += lanes[i];
    }
    for (; p < last; ++p)
        total += *p == ',' || *p == '\r' || (*p == '\n' && p[-1] != '\r');
    return total;
}

} // namespace

FieldReader::Window FieldReader::Scan(const char* p)
{
    std::uint64_t commas = 0;
    std::uint64_t crs = 0;
    std::uint64_t lfs = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const auto bits = [&](__m128i matches) {
            return std::uint64_t(std::uint16_t(_mm_movemask_epi8(matches))) << (16 * i);
        };
        commas |= bits(_mm_cmpeq_epi8(bytes, comma));
        crs |= bits(_mm_cmpeq_epi8(bytes, cr));
        lfs |= bits(_mm_cmpeq_epi8(bytes, lf));
    }
#else
    for (int i = 0; i < 64; ++i) {
        commas |= std::uint64_t(p[i] == ',') << i;
        crs |= std::uint64_t(p[i] == '\r') << i;
        lfs |= std::uint64_t(p[i] == '\n') << i;
    }
#endif
    Window window;
    window.ends = commas | crs | (lfs & ~(crs << 1));
    window.crLf = crs & ((lfs >> 1) | (std::uint64_t(p[64] == '\n') << 63));
    return window;
}

double FieldReader::ValueOfText(const char* first, const char* last)
{
    return FieldValue::Of(std::string_view(first, std::size_t(last - first)));
}

std::int64_t FieldReader::CountFields()
{
    std::int64_t count = 0;
    while (Prepare()) {
        // The buffered stretch up to the first double quote, cut after its last
        // delimiter, is counted in bulk: without a quote every field ends at the
        // next delimiter. A CR counts as a cut only when the byte after it is
        // buffered, so that an LF after it is never taken for an empty line.
        const auto* quote = static_cast<const char*>(std::memchr(m_pos, '"', std::size_t(m_end - m_pos)));
        const char* stop = quote ? quote : m_end;
        while (stop > m_pos && stop[-1] != ',' && stop[-1] != '\n' && !(stop[-1] == '\r' && stop < m_end))
            --stop;
        if (stop > m_pos) {
            count += CountDelimiters(m_pos, stop);
            m_pos = stop;
        } else if (SkipField()) {
            ++count; // a quoted field, or one longer than the buffered stretch
        }
    }
    return count;
}

} // namespace halvik

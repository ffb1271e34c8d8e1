#include "FieldReader.h"

#include <algorithm>
#include <cstring>

namespace halvik {

FieldReader::FieldReader(QIODevice& device, qint64 blockSize)
    : device_(device)
    , blockSize_(std::max<qint64>(1, blockSize))
    , buffer_(std::make_unique_for_overwrite<char[]>(std::size_t(blockSize_ + kLookahead)))
    , pos_(buffer_.get())
    , end_(buffer_.get())
{
}

bool FieldReader::Refill()
{
    if (eof_)
        return false;
    char* const begin = buffer_.get();
    const qint64 kept = end_ - pos_;
    // Refill is called with fewer than kLookahead bytes left, so they always fit.
    if (kept > 0 && pos_ != begin)
        std::memmove(begin, pos_, std::size_t(kept));
    pos_ = begin;
    end_ = begin + kept;
    const qint64 got = device_.read(begin + kept, blockSize_);
    if (got <= 0) {
        eof_ = true;
        failed_ = got < 0;
        return false;
    }
    end_ += got;
    return true;
}

int FieldReader::Peek()
{
    if (pos_ == end_ && !Refill())
        return -1;
    return static_cast<unsigned char>(*pos_);
}

bool FieldReader::ReadFieldSlowly(FieldValue* value)
{
    int c = Peek();
    if (c < 0)
        return false;
    while (c == ' ' || c == '\t') {
        ++pos_;
        c = Peek();
    }
    if (c < 0)
        return true; // blanks, then the end of the data: one empty field

    bool wanted = value != nullptr; // the value may still change
    if (c == '"') {
        ++pos_;
        for (;;) {
            if (Peek() < 0)
                return true; // no closing quote: the field runs to the end of the data
            const char* quote =
                static_cast<const char*>(std::memchr(pos_, '"', std::size_t(end_ - pos_)));
            const char* stop = quote ? quote : end_;
            for (; wanted && pos_ < stop; ++pos_)
                wanted = value->Feed(*pos_);
            pos_ = stop;
            if (quote) {
                ++pos_;
                break;
            }
        }
        wanted = false; // what follows the closing quote is dropped
    }

    for (;;) {
        if (Peek() < 0)
            return true;
        const char* stop = pos_;
        while (stop < end_ && !IsDelimiter(*stop))
            ++stop;
        for (; wanted && pos_ < stop; ++pos_)
            wanted = value->Feed(*pos_);
        pos_ = stop;
        if (stop < end_)
            break;
    }
    // A line ends at CR LF, as this program writes it, but also at a lone LF or
    // a lone CR. A recording opened in an editor, or moved through a system
    // with other line ends, then still reads record by record instead of
    // running its lines together into one field; a file with CR LF line ends
    // reads the same either way.
    const char delimiter = *pos_++;
    if (delimiter == '\r' && Peek() == '\n')
        ++pos_;
    return true;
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

std::int64_t FieldReader::CountFields()
{
    std::int64_t count = 0;
    while (Prepare()) {
        // The buffered stretch up to the first double quote, cut after its last
        // delimiter, is counted in bulk: without a quote every field ends at the
        // next delimiter. A CR counts as a cut only when the byte after it is
        // buffered, so that an LF after it is never taken for an empty line.
        const auto* quote = static_cast<const char*>(std::memchr(pos_, '"', std::size_t(end_ - pos_)));
        const char* stop = quote ? quote : end_;
        while (stop > pos_ && stop[-1] != ',' && stop[-1] != '\n' && !(stop[-1] == '\r' && stop < end_))
            --stop;
        if (stop > pos_) {
            count += CountDelimiters(pos_, stop);
            pos_ = stop;
        } else if (SkipField()) {
            ++count; // a quoted field, or one longer than the buffered stretch
        }
    }
    return count;
}

} // namespace halvik

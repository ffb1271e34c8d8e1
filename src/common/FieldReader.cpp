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
    const char delimiter = *pos_++;
    if (delimiter == '\r' && Peek() == '\n')
        ++pos_;
    return true;
}

std::int64_t FieldReader::CountFields()
{
    std::int64_t count = 0;
    while (SkipField())
        ++count;
    return count;
}

} // namespace halvik

#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace halvik {

// The values of a recording in file order, each held in the narrowest type
// that holds every one of them exactly: 16-bit unsigned while all are whole
// numbers 0..65535 (every Second recording of a counter, whose readings are
// two bytes), 32-bit unsigned while all are whole numbers below 2^32, and a
// double otherwise (a hand-edited file, or a long period of a busy counter).
// A value that does not fit widens everything held, once per width. Every
// value reads back as the very double it was given; a negative zero, which
// no whole type holds, is kept as a double.
//
// The values sit in blocks of a fixed size instead of one array: a year of
// seconds grows a block at a time without ever copying what it holds (a
// growing array needs its old and its new copy at once), widening goes block
// by block, and since a block holds whole groups of 60 no minute straddles
// two blocks.
class RecordValues {
public:
    enum class Width : std::uint8_t { U16, U32, Double };
    static constexpr std::size_t kBlockSize = 60 * 1024;

    RecordValues() = default;
    RecordValues(RecordValues&& other) noexcept { *this = std::move(other); }
    RecordValues& operator=(RecordValues&& other) noexcept;
    // A year of values is not copied by accident.
    RecordValues(const RecordValues&) = delete;
    RecordValues& operator=(const RecordValues&) = delete;
    ~RecordValues() = default;

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] Width Held() const { return m_width; }
    // Bytes of the blocks, what holding the values costs.
    [[nodiscard]] std::size_t BytesHeld() const;

    [[nodiscard]] double operator[](std::size_t i) const
    {
        const std::size_t block = i / kBlockSize;
        const std::size_t offset = i % kBlockSize;
        switch (m_width) {
        case Width::U16:
            return m_u16[block][offset];
        case Width::U32:
            return m_u32[block][offset];
        case Width::Double:
            break;
        }
        return m_f64[block][offset];
    }

    // Appends a value, widening what is held when it does not fit. Throws
    // std::bad_alloc when memory runs out: a new block leaves the values as
    // they were, a widening drops them all.
    void push_back(double value)
    {
        if (m_width == Width::U16 && m_fill < kBlockSize && FitsU16(value)) {
            m_tail16[m_fill++] = std::uint16_t(value);
            ++m_size;
            return;
        }
        PushSlowly(value);
    }
    // A whole number, as a reader that knows it is one hands it over.
    void push_back(std::uint32_t value)
    {
        if (m_width == Width::U16 && m_fill < kBlockSize && value <= 65535) {
            m_tail16[m_fill++] = std::uint16_t(value);
            ++m_size;
            return;
        }
        PushSlowly(double(value));
    }
    // Drops the last value (there must be one).
    void pop_back();
    // Drops every value and frees the blocks.
    void clear();

    // Calls f(std::span<const T>) for each block in order, T the type held;
    // the last span holds only the values appended to it.
    template <typename F>
    void ForEachBlock(F&& f) const
    {
        switch (m_width) {
        case Width::U16:
            VisitBlocks(m_u16, f);
            return;
        case Width::U32:
            VisitBlocks(m_u32, f);
            return;
        case Width::Double:
            VisitBlocks(m_f64, f);
            return;
        }
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = double;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = double;

        const_iterator() = default;
        const_iterator(const RecordValues* values, std::size_t index) : m_values(values), m_index(index) {}
        double operator*() const { return (*m_values)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const RecordValues* m_values = nullptr;
        std::size_t m_index = 0;
    };
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, m_size}; }

private:
    template <typename T>
    using Blocks = std::vector<std::unique_ptr<T[]>>;

    static bool FitsU16(double value)
    {
        return value >= 0 && value <= 65535 && value == double(std::uint16_t(value)) && !std::signbit(value);
    }
    static bool FitsU32(double value)
    {
        return value >= 0 && value <= 4294967295.0 && value == double(std::uint32_t(value))
            && !std::signbit(value);
    }

    template <typename T, typename F>
    void VisitBlocks(const Blocks<T>& blocks, F& f) const
    {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const std::size_t count = b + 1 == blocks.size() ? m_fill : kBlockSize;
            f(std::span<const T>(blocks[b].get(), count));
        }
    }

    void PushSlowly(double value);
    // Makes room for one more value at the end, in the width held.
    void AddBlockIfFull();
    // Holds everything as T (a wider type than the one held).
    template <typename T>
    void WidenTo();

    Width m_width = Width::U16;
    std::size_t m_size = 0;
    std::size_t m_fill = kBlockSize; // values in the last block; full when there is none
    Blocks<std::uint16_t> m_u16;
    Blocks<std::uint32_t> m_u32;
    Blocks<double> m_f64;
    std::uint16_t* m_tail16 = nullptr; // the last 16-bit block, for the common append
};

} // namespace halvik

/*
 * Holds record values in fixed-size blocks at the narrowest width all of them fit so far: 16-bit,
 * 32-bit or double. A value that needs more widens every stored value at once, and the width never
 * narrows again. m_fill counts the used slots of the last block and stands at kBlockSize when
 * there is no room, so the next push allocates a block. m_tail16 follows the last 16-bit block, or
 * is null.
 */
#include "RecordValues.h"

#include <utility>

namespace halvik {

RecordValues& RecordValues::operator=(RecordValues&& other) noexcept
{
    if (this != &other) {
        // `other` is left empty at 16-bit width with no block, its fill at kBlockSize.
        m_width = std::exchange(other.m_width, Width::U16);
        m_size = std::exchange(other.m_size, 0);
        m_fill = std::exchange(other.m_fill, kBlockSize);
        m_u16 = std::exchange(other.m_u16, Blocks<std::uint16_t>());
        m_u32 = std::exchange(other.m_u32, Blocks<std::uint32_t>());
        m_f64 = std::exchange(other.m_f64, Blocks<double>());
        m_tail16 = std::exchange(other.m_tail16, nullptr);
    }
    return *this;
}

std::size_t RecordValues::BytesHeld() const
{
    // Counts whole blocks, used or not: two 16-bit blocks count 2 * kBlockSize * 2 bytes, however
    // few values the last one holds.
    return kBlockSize
        * (m_u16.size() * sizeof(std::uint16_t) + m_u32.size() * sizeof(std::uint32_t)
           + m_f64.size() * sizeof(double));
}

void RecordValues::AddBlockIfFull()
{
    if (m_fill < kBlockSize)
        return;
    // Room in the list first: a failure of either allocation leaves the
    // values as they were.
    switch (m_width) {
    case Width::U16:
        m_u16.reserve(m_u16.size() + 1);
        m_u16.push_back(std::make_unique_for_overwrite<std::uint16_t[]>(kBlockSize));
        m_tail16 = m_u16.back().get();
        break;
    case Width::U32:
        m_u32.reserve(m_u32.size() + 1);
        m_u32.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kBlockSize));
        break;
    case Width::Double:
        m_f64.reserve(m_f64.size() + 1);
        m_f64.push_back(std::make_unique_for_overwrite<double[]>(kBlockSize));
        break;
    }
    // Set only after the new block is in place, so a failed allocation leaves the block counted as
    // full and the next push tries again.
    m_fill = 0;
}

template <typename T>
void RecordValues::WidenTo()
{
    Blocks<T> wide;
    const auto convert = [&](auto& narrow) {
        wide.reserve(narrow.size() + 1);
        // Each narrow block is freed as soon as its wide copy is made, so the
        // values are never held twice over.
        for (std::size_t b = 0; b < narrow.size(); ++b) {
            // Every block is full except the last, which holds m_fill values; m_fill itself stays
            // right because the blocks keep their size.
            const std::size_t count = b + 1 == narrow.size() ? m_fill : kBlockSize;
            auto copy = std::make_unique_for_overwrite<T[]>(kBlockSize);
            for (std::size_t i = 0; i < count; ++i)
                copy[i] = T(narrow[b][i]);
            wide.push_back(std::move(copy));
            narrow[b].reset();
        }
        // Swapping with an empty list frees the list's own storage as well as its blocks.
        std::remove_reference_t<decltype(narrow)>().swap(narrow);
    };
    try {
        if (m_width == Width::U16)
            convert(m_u16);
        else
            convert(m_u32);
    } catch (...) {
        clear(); // half converted is no recording at all
        throw;
    }
    m_tail16 = nullptr;
    if constexpr (std::is_same_v<T, std::uint32_t>) {
        m_u32 = std::move(wide);
        m_width = Width::U32;
    } else {
        m_f64 = std::move(wide);
        m_width = Width::Double;
    }
}

void RecordValues::PushSlowly(double value)
{
    // The width the values need with this one among them.
    Width needed = Width::Double;
    if (FitsU16(value))
        needed = Width::U16;
    else if (FitsU32(value))
        needed = Width::U32;
    // Relies on the order U16 < U32 < Double; a value that would fit a narrower width is stored at
    // the current one.
    if (needed > m_width) {
        if (needed == Width::U32)
            WidenTo<std::uint32_t>();
        else
            WidenTo<double>();
    }
    AddBlockIfFull();
    switch (m_width) {
    case Width::U16:
        m_u16.back()[m_fill] = std::uint16_t(value);
        break;
    case Width::U32:
        m_u32.back()[m_fill] = std::uint32_t(value);
        break;
    case Width::Double:
        m_f64.back()[m_fill] = value;
        break;
    }
    ++m_fill;
    ++m_size;
}

void RecordValues::pop_back()
{
    // Must not be called on an empty list; m_fill stays between 1 and kBlockSize while any value
    // is held.
    --m_size;
    if (--m_fill > 0)
        return;
    // The last block is empty now: free it; the one before it is full.
    switch (m_width) {
    case Width::U16:
        m_u16.pop_back();
        m_tail16 = m_u16.empty() ? nullptr : m_u16.back().get();
        break;
    case Width::U32:
        m_u32.pop_back();
        break;
    case Width::Double:
        m_f64.pop_back();
        break;
    }
    m_fill = kBlockSize;
}

void RecordValues::clear()
{
    *this = RecordValues();
}

} // namespace halvik

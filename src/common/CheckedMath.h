#pragma once

#include <optional>
#include <type_traits>

namespace halvik {

// Integer arithmetic that reports an overflow instead of wrapping: a step whose
// arithmetic overflows fails and is skipped, it never computes garbage.
template <typename T>
[[nodiscard]] constexpr std::optional<T> CheckedAdd(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T result{};
    if (__builtin_add_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

template <typename T>
[[nodiscard]] constexpr std::optional<T> CheckedMul(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T result{};
    if (__builtin_mul_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

} // namespace halvik

#pragma once
// A set of values of a plain enumeration (the design's "set of" types).
#include <cstdint>
#include <initializer_list>

namespace zeb {

template <typename E, int Count>
class TSet {
    static_assert(Count > 0 && Count <= 64, "a set holds at most 64 values");

public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values) {
        for (E v : values) Include(v);
    }

    constexpr bool Contains(E v) const { return (fBits & Bit(v)) != 0; }
    constexpr TSet& Include(E v) {
        fBits |= Bit(v);
        return *this;
    }
    constexpr TSet& Exclude(E v) {
        fBits &= ~Bit(v);
        return *this;
    }
    constexpr bool Empty() const { return fBits == 0; }
    constexpr bool operator==(const TSet&) const = default;
    constexpr TSet operator|(TSet o) const { return FromBits(fBits | o.fBits); }
    constexpr TSet operator&(TSet o) const { return FromBits(fBits & o.fBits); }
    constexpr TSet operator-(TSet o) const { return FromBits(fBits & ~o.fBits); }

private:
    // A value outside the enumeration's range is not a member of any set.
    static constexpr uint64_t Bit(E v) {
        const int i = static_cast<int>(v);
        return i >= 0 && i < Count ? uint64_t{1} << i : 0;
    }
    static constexpr TSet FromBits(uint64_t bits) {
        TSet s;
        s.fBits = bits;
        return s;
    }
    uint64_t fBits = 0;
};

}  // namespace zeb

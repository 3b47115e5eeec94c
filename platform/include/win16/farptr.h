// Far pointers into DOS memory: a selector and a 16-bit offset.  Offset
// arithmetic wraps at 64 KB as on a 286; every access is checked against the
// selector's limit, and an access outside the block is a protection fault
// (see dos::set_fault_handler), never a silent overrun.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "win16/types.h"

namespace dos {

// Returns the host address of `size` bytes at selector:offset, or raises a
// protection fault (which does not return) when they are not all inside
// the block.  The pointer is valid until the block is freed.
std::byte* checked_access(WORD selector, WORD offset, std::size_t size);

}  // namespace dos

template <class T>
class FarPtr;
template <class T>
class FarRef;

// The fields of a record in DOS memory, for `far_pointer->Field`: declared
// for a record with FAR_RECORD_FIELDS (below), beside the record.
template <class T>
struct FarFields;

// A place in DOS memory holding a T, read and written by value.  16-bit
// words are accessed atomically, because the card writes its status word
// from the audio thread while the program reads it.
template <class T>
class FarRef {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    FarRef(WORD selector, WORD offset) : selector_(selector), offset_(offset) {}

    operator T() const {
        std::byte* place = dos::checked_access(selector_, offset_, sizeof(T));
        if constexpr (sizeof(T) == 2 && std::is_integral_v<T>) {
            if (reinterpret_cast<std::uintptr_t>(place) % 2 == 0)
                return std::atomic_ref<T>(*reinterpret_cast<T*>(place)).load(std::memory_order_acquire);
        }
        T value;
        std::memcpy(&value, place, sizeof(T));
        return value;
    }
    const FarRef& operator=(const T& value) const {
        std::byte* place = dos::checked_access(selector_, offset_, sizeof(T));
        if constexpr (sizeof(T) == 2 && std::is_integral_v<T>) {
            if (reinterpret_cast<std::uintptr_t>(place) % 2 == 0) {
                std::atomic_ref<T>(*reinterpret_cast<T*>(place)).store(value, std::memory_order_release);
                return *this;
            }
        }
        std::memcpy(place, &value, sizeof(T));
        return *this;
    }
    const FarRef& operator=(const FarRef& other) const { return *this = static_cast<T>(other); }
    FarPtr<T> operator&() const { return FarPtr<T>(selector_, offset_); }

private:
    WORD selector_;
    WORD offset_;
};

template <class T>
class FarPtr {
    using Element = std::conditional_t<std::is_void_v<T>, char, T>;
    static constexpr WORD kStep = static_cast<WORD>(sizeof(Element));

public:
    constexpr FarPtr() = default;
    constexpr FarPtr(WORD selector, WORD offset) : selector_(selector), offset_(offset) {}
    // As in C, any far pointer converts to a far void pointer.
    template <class U>
        requires(std::is_void_v<T> && !std::is_same_v<T, U>)
    constexpr FarPtr(FarPtr<U> other) : selector_(other.selector()), offset_(other.offset()) {}

    constexpr WORD selector() const { return selector_; }
    constexpr WORD offset() const { return offset_; }
    // The segmented address as one double word: selector high, offset low.
    constexpr DWORD address() const { return static_cast<DWORD>(MAKELONG(offset_, selector_)); }
    constexpr explicit operator bool() const { return selector_ != 0; }

    FarRef<Element> operator*() const
        requires(!std::is_void_v<T>)
    {
        return FarRef<Element>(selector_, offset_);
    }
    FarRef<Element> operator[](LONG index) const
        requires(!std::is_void_v<T>)
    {
        return *(*this + index);
    }
    // A field of the record, read and written like a field of a near
    // pointer's record and checked like every far access:
    // `p->DataOffset = 26;`, `WORD w = p->DataOffset;`.
    template <class R = Element>
        requires(std::is_class_v<R>)
    FarFields<R> operator->() const {
        return FarFields<R>(selector_, offset_);
    }

    constexpr FarPtr operator+(LONG n) const {
        return FarPtr(selector_, static_cast<WORD>(offset_ + static_cast<WORD>(n) * kStep));
    }
    constexpr FarPtr operator-(LONG n) const { return *this + (-n); }
    constexpr FarPtr& operator+=(LONG n) { return *this = *this + n; }
    constexpr FarPtr& operator++() { return *this += 1; }

    // The same address seen as another type, as a C cast of a far pointer.
    template <class U>
    constexpr FarPtr<U> as() const {
        return FarPtr<U>(selector_, offset_);
    }

    friend constexpr bool operator==(FarPtr a, FarPtr b) = default;

private:
    WORD selector_ = 0;
    WORD offset_ = 0;
};

template <class T>
constexpr FarPtr<T> MAKELP(WORD selector, WORD offset) {
    return FarPtr<T>(selector, offset);
}

// Far versions of the C memory and string copies, checked over their
// whole range before a byte moves.
inline FarPtr<void> _fmemcpy(FarPtr<void> destination, const void* source, std::size_t count) {
    if (count) std::memcpy(dos::checked_access(destination.selector(), destination.offset(), count), source, count);
    return destination;
}
inline void* _fmemcpy(void* destination, FarPtr<const void> source, std::size_t count) {
    if (count) std::memcpy(destination, dos::checked_access(source.selector(), source.offset(), count), count);
    return destination;
}
inline FarPtr<void> _fmemset(FarPtr<void> destination, int value, std::size_t count) {
    if (count)
        std::memset(dos::checked_access(destination.selector(), destination.offset(), count), value, count);
    return destination;
}
// Copies the string with its terminating zero.
inline FarPtr<char> _fstrcpy(FarPtr<char> destination, const char* source) {
    _fmemcpy(destination, source, std::strlen(source) + 1);
    return destination;
}

namespace dos {

// A field of a record seen in DOS memory: a place holding its value, or,
// for an array, a far pointer to its first element, as an array member
// decays in C.
template <class M>
struct FarFieldOf {
    using type = FarRef<M>;
};
template <class E, std::size_t N>
struct FarFieldOf<E[N]> {
    using type = FarPtr<E>;
};

// Where a record lies; the base of every FarFields.
class FarRecordPlace {
  public:
    FarRecordPlace(WORD selector, WORD offset) : far_selector_(selector), far_offset_(offset) {}

  protected:
    template <class M>
    typename FarFieldOf<M>::type far_field(std::size_t offset_bytes) const {
        return typename FarFieldOf<M>::type(far_selector_, static_cast<WORD>(far_offset_ + offset_bytes));
    }

  private:
    WORD far_selector_;
    WORD far_offset_;
};

struct FieldSpan {
    std::size_t offset_bytes;
    std::size_t size_bytes;
};

// True when the fields, as listed, cover the record from its first byte to
// its last with no gap and no overlap: the list names every field, in order.
template <std::size_t N>
constexpr bool fields_tile_record(const FieldSpan (&fields)[N], std::size_t record_bytes) {
    std::size_t next = 0;
    for (const FieldSpan& field : fields) {
        if (field.offset_bytes != next) return false;
        next += field.size_bytes;
    }
    return next == record_bytes;
}

}  // namespace dos

// Declares the far view of a packed record: one line beside the record,
// naming every field in order, e.g.
//   FAR_RECORD_FIELDS(DATAHEADER, BlkType, LoBlkLength, HiBlkLength, sr, DataAttr1, DataAttr2);
// Each field of the view is a FarRef (a FarPtr for an array) at the field's
// offset in the record; the compiler checks that the names cover the record.
#define FAR_RECORD_FIELDS(RECORD, ...)                                                     \
    template <>                                                                            \
    struct FarFields<RECORD> : dos::FarRecordPlace {                                       \
        using dos::FarRecordPlace::FarRecordPlace;                                         \
        const FarFields* operator->() const { return this; }                               \
        FAR_FOR_EACH_FIELD_(FAR_FIELD_MEMBER_, RECORD, __VA_ARGS__)                        \
        static constexpr dos::FieldSpan far_spans[] = {                                    \
            FAR_FOR_EACH_FIELD_(FAR_FIELD_SPAN_, RECORD, __VA_ARGS__)};                    \
    };                                                                                     \
    static_assert(dos::fields_tile_record(FarFields<RECORD>::far_spans, sizeof(RECORD)), \
                  "FAR_RECORD_FIELDS must name every field of " #RECORD ", in order")

#define FAR_FIELD_MEMBER_(RECORD, FIELD) \
    dos::FarFieldOf<decltype(RECORD::FIELD)>::type FIELD = far_field<decltype(RECORD::FIELD)>(offsetof(RECORD, FIELD));
#define FAR_FIELD_SPAN_(RECORD, FIELD) {offsetof(RECORD, FIELD), sizeof(RECORD::FIELD)},

// Applies MACRO(RECORD, field) to each field, up to 64 of them.
#define FAR_FOR_EACH_FIELD_(MACRO, RECORD, ...) \
    __VA_OPT__(FAR_EXPAND_(FAR_EACH_FIELD_STEP_(MACRO, RECORD, __VA_ARGS__)))
#define FAR_EACH_FIELD_STEP_(MACRO, RECORD, FIELD, ...) \
    MACRO(RECORD, FIELD) __VA_OPT__(FAR_EACH_FIELD_AGAIN_ FAR_PARENS_(MACRO, RECORD, __VA_ARGS__))
#define FAR_EACH_FIELD_AGAIN_() FAR_EACH_FIELD_STEP_
#define FAR_PARENS_ ()
#define FAR_EXPAND_(...) FAR_EXPAND3_(FAR_EXPAND3_(FAR_EXPAND3_(FAR_EXPAND3_(__VA_ARGS__))))
#define FAR_EXPAND3_(...) FAR_EXPAND2_(FAR_EXPAND2_(FAR_EXPAND2_(FAR_EXPAND2_(__VA_ARGS__))))
#define FAR_EXPAND2_(...) FAR_EXPAND1_(FAR_EXPAND1_(FAR_EXPAND1_(FAR_EXPAND1_(__VA_ARGS__))))
#define FAR_EXPAND1_(...) __VA_ARGS__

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

template <class T, class M>
WORD member_offset(M T::*member) {
    alignas(T) static unsigned char probe[sizeof(T)];
    const T* record = reinterpret_cast<const T*>(probe);
    return static_cast<WORD>(reinterpret_cast<const unsigned char*>(&(record->*member)) - probe);
}

}  // namespace dos

template <class T>
class FarPtr;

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
    template <class C, class M>
        requires(std::is_same_v<C, Element> && std::is_class_v<C>)
    FarRef<M> operator->*(M C::*member) const {
        return FarRef<M>(selector_, static_cast<WORD>(offset_ + dos::member_offset(member)));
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

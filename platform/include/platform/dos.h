// DOS memory as the platform itself, the card and the tests see it: the
// 640 KB conventional-memory arena, real-mode addresses, protection faults
// and the test controls.  The program uses win16/kernel.h instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace dos {

constexpr std::size_t kArenaBytes = 640 * 1024;
// Paragraphs below this segment belong to DOS and are never handed out.
constexpr std::uint16_t kFirstSegment = 0x0100;

struct Fault {
    std::uint16_t selector = 0;
    std::uint16_t offset = 0;
    std::size_t size_bytes = 0;
    std::size_t limit_bytes = 0;  // bytes in the block, 0 for no block
    std::string what;
};

// Raised by the default handler in tests (see throw_on_fault); the program
// itself stops with a message on any fault.
class FaultError : public std::runtime_error {
public:
    explicit FaultError(const Fault& fault);
    Fault fault;
};

// A fault handler must not return; if it does, the process aborts.
using FaultHandler = std::function<void(const Fault&)>;
void set_fault_handler(FaultHandler handler);
// Installs a handler that throws FaultError, for tests.
void throw_on_fault();
[[noreturn]] void raise_fault(const Fault& fault);

// The 64 KB a real-mode segment reaches, clipped to the arena: what a
// real-mode routine (the card's driver) may read and write at segment:0.
// The span stays valid for the life of the process.
std::span<std::byte> real_mode_segment(std::uint16_t segment);
// The real-mode segment of a selector's block, 0 when it names no block.
std::uint16_t segment_of(std::uint16_t selector);
// Where the block that holds the linear address (segment * 16 + offset)
// ends, as a linear address: its base plus the bytes it was asked for, not
// its paragraph rounding.  0 when no block holds the address.  Main thread,
// like allocation.
std::size_t block_end(std::size_t linear_address);

// Test controls.
// Limits the bytes that may be allocated in all (rounded up to paragraphs);
// SIZE_MAX lifts the limit.
void set_allocation_limit(std::size_t bytes);
std::size_t allocated_bytes();
std::size_t block_count();
// Lock count of the block behind a selector, -1 when it names no block.
int lock_count(std::uint16_t selector);
// Bytes accessible through a selector, 0 when it names no block.
std::size_t block_size(std::uint16_t selector);
// Frees every block and lifts the limit, so each test starts afresh.
void reset();

}  // namespace dos

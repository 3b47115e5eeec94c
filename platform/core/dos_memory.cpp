// The conventional-memory arena: blocks in 16-byte paragraphs, selectors
// that map to a block's base and size, lock counts and protection faults.
// Allocation runs on the main thread only; the card reads and writes the
// arena through real_mode_segment from the audio thread.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/dos.h"
#include "win16/kernel.h"

namespace dos {
namespace {

constexpr std::size_t kParagraph = 16;
constexpr std::size_t kArenaParagraphs = kArenaBytes / kParagraph;
// Selectors are LDT entries with privilege 3, as Windows hands them out.
constexpr std::uint16_t kSelectorCount = 8191;

// size_bytes is the size asked for and bounds every checked access; paragraphs is the space
// occupied. A request for 20 bytes has size_bytes 20 and paragraphs 2.
struct Block {
    std::uint16_t segment = 0;
    std::size_t paragraphs = 0;
    std::size_t size_bytes = 0;
    int locks = 0;
};

alignas(64) std::array<std::byte, kArenaBytes> arena{};

// allocated_bytes counts whole paragraphs, not requested bytes, and must change together with
// blocks. A limit of SIZE_MAX means no limit.
struct State {
    std::map<std::uint16_t, Block> blocks;  // by selector
    std::uint16_t next_index = 1;
    std::size_t limit_bytes = SIZE_MAX;
    std::size_t allocated_bytes = 0;
    FaultHandler handler;
};

State& state() {
    static State s;
    return s;
}

// Index 1 gives 000F and index 8191 gives FFFF, so the result fits 16 bits and is never 0, which
// leaves 0 free to mean failure.
std::uint16_t selector_for(std::uint16_t index) { return static_cast<std::uint16_t>(index << 3 | 7); }

// Hands out selectors round-robin, so a stale far pointer to a freed block
// faults instead of reaching the next block that gets the same selector.
std::uint16_t new_selector() {
    State& s = state();
    for (std::uint16_t tries = 0; tries < kSelectorCount; ++tries) {
        std::uint16_t index = s.next_index;
        // Keeps the index within 1 to 8191: 8190 goes to 8191, and 8191 wraps to 1.
        s.next_index = static_cast<std::uint16_t>(index % kSelectorCount + 1);
        if (!s.blocks.contains(selector_for(index))) return selector_for(index);
    }
    return 0;
}

// First fit over the free gaps between blocks, in segment order.
std::uint16_t find_segment(std::size_t paragraphs) {
    std::vector<std::pair<std::size_t, std::size_t>> used;
    for (const auto& [selector, block] : state().blocks) used.emplace_back(block.segment, block.paragraphs);
    std::sort(used.begin(), used.end());
    std::size_t candidate = kFirstSegment;
    for (const auto& [segment, length] : used) {
        // The blocks are sorted, so the first one starting at or past the candidate's end proves
        // the gap. With blocks at 100 (3 long) and 105 (2 long) and a candidate of 100, a request
        // for 2 paragraphs gets 103, while one for 4 moves on to 107.
        if (segment >= candidate + paragraphs) break;
        candidate = std::max(candidate, segment + length);
    }
    if (candidate + paragraphs > kArenaParagraphs) return 0;
    return static_cast<std::uint16_t>(candidate);
}

}  // namespace

FaultError::FaultError(const Fault& f) : std::runtime_error(f.what), fault(f) {}

void set_fault_handler(FaultHandler handler) { state().handler = std::move(handler); }

void throw_on_fault() {
    set_fault_handler([](const Fault& fault) { throw FaultError(fault); });
}

// Never returns: the handler may leave by throwing, as the one from throw_on_fault does, and
// otherwise the process aborts. Callers depend on this, since they go on to use an iterator or
// count that the fault has just found invalid.
void raise_fault(const Fault& fault) {
    if (state().handler) state().handler(fault);
    std::fprintf(stderr, "Corvane: protection fault: %s\n", fault.what.c_str());
    std::abort();
}

std::span<std::byte> real_mode_segment(std::uint16_t segment) {
    // Works from the arena alone and never touches the block map, so it takes no part in the main
    // thread's bookkeeping. The span covers 64 KB or whatever is left of the arena, without regard
    // to block borders.
    std::size_t base = std::size_t{segment} * kParagraph;
    if (base >= kArenaBytes) return {};
    return std::span<std::byte>(arena.data() + base, std::min<std::size_t>(0x10000, kArenaBytes - base));
}

std::uint16_t segment_of(std::uint16_t selector) {
    auto it = state().blocks.find(selector);
    return it == state().blocks.end() ? 0 : it->second.segment;
}

std::size_t block_end(std::size_t linear_address) {
    for (const auto& [selector, block] : state().blocks) {
        std::size_t base = std::size_t{block.segment} * kParagraph;
        // The match covers whole paragraphs, but the result is the end of the requested bytes. In
        // a 20-byte block, an address 25 bytes in still matches and gets base + 20, an end that
        // lies below the address itself.
        if (linear_address >= base && linear_address < base + block.paragraphs * kParagraph)
            return base + block.size_bytes;
    }
    return 0;
}

std::byte* checked_access(WORD selector, WORD offset, std::size_t size) {
    auto it = state().blocks.find(selector);
    if (it == state().blocks.end()) {
        char what[128];
        std::snprintf(what, sizeof what, "selector %04X names no block (access of %zu bytes at offset %04X)",
                      selector, size, offset);
        raise_fault({selector, offset, size, 0, what});
    }
    const Block& block = it->second;
    // The sum is made in size_t, so it cannot wrap at 64 KB: offset FFFF with size 2 gives 10001
    // hex and faults, where 16-bit arithmetic would give 1.
    if (std::size_t{offset} + size > block.size_bytes) {
        char what[160];
        std::snprintf(what, sizeof what,
                      "access of %zu bytes at %04X:%04X is outside the block of %zu bytes", size, selector,
                      offset, block.size_bytes);
        raise_fault({selector, offset, size, block.size_bytes, what});
    }
    return arena.data() + std::size_t{block.segment} * kParagraph + offset;
}

// Tested only by later allocations; blocks already handed out stay, even when they exceed the new
// limit.
void set_allocation_limit(std::size_t bytes) { state().limit_bytes = bytes; }
std::size_t allocated_bytes() { return state().allocated_bytes; }
std::size_t block_count() { return state().blocks.size(); }

// -1 means no such block, as distinct from 0 for a block that is not locked.
int lock_count(std::uint16_t selector) {
    auto it = state().blocks.find(selector);
    return it == state().blocks.end() ? -1 : it->second.locks;
}

std::size_t block_size(std::uint16_t selector) {
    auto it = state().blocks.find(selector);
    return it == state().blocks.end() ? 0 : it->second.size_bytes;
}

// Drops locked blocks too, without a fault. The fault handler stays, and so does next_index, so
// selectors from before the reset are not handed out again at once.
void reset() {
    State& s = state();
    s.blocks.clear();
    s.allocated_bytes = 0;
    s.limit_bytes = SIZE_MAX;
}

}  // namespace dos

DWORD GlobalDosAlloc(DWORD bytes) {
    using namespace dos;
    State& s = state();
    // A block of no bytes still takes a paragraph, so it has a segment of its own.
    std::size_t paragraphs = std::max<std::size_t>(1, (std::size_t{bytes} + kParagraph - 1) / kParagraph);
    if (paragraphs > kArenaParagraphs) return 0;
    // The limit is charged in whole paragraphs: under a limit of 32, a 17-byte block uses all of
    // it and a further 1-byte request fails.
    if (s.limit_bytes != SIZE_MAX && s.allocated_bytes + paragraphs * kParagraph > s.limit_bytes) return 0;
    std::uint16_t segment = find_segment(paragraphs);
    if (segment == 0) return 0;
    // Nothing is recorded until both a segment and a selector are found, so a failed call leaves
    // the blocks and the byte count unchanged.
    std::uint16_t selector = new_selector();
    if (selector == 0) return 0;
    // A new block reads as zeros, never as what a freed block left behind.
    std::fill_n(arena.data() + std::size_t{segment} * kParagraph, paragraphs * kParagraph, std::byte{0});
    s.blocks[selector] = Block{segment, paragraphs, bytes, 0};
    s.allocated_bytes += paragraphs * kParagraph;
    // The selector is in the low word, for checked access, and the real-mode segment in the high
    // word.
    return static_cast<DWORD>(MAKELONG(selector, segment));
}

UINT GlobalDosFree(UINT selector) {
    using namespace dos;
    State& s = state();
    auto it = s.blocks.find(selector);
    // An unknown selector is handed back as the sign of failure; success is 0.
    if (it == s.blocks.end()) return selector;
    if (it->second.locks > 0) {
        char what[96];
        std::snprintf(what, sizeof what, "block %04X freed while locked %d time(s)", selector, it->second.locks);
        // Raised before anything is changed, so when the handler throws, the block is still
        // allocated and still locked.
        raise_fault({static_cast<std::uint16_t>(selector), 0, 0, it->second.size_bytes, what});
    }
    s.allocated_bytes -= it->second.paragraphs * kParagraph;
    s.blocks.erase(it);
    return 0;
}

DWORD GlobalSize(UINT selector) {
    return static_cast<DWORD>(dos::block_size(static_cast<std::uint16_t>(selector)));
}

// A lock moves nothing and only makes GlobalDosFree fault until it is undone. Locks nest, so each
// needs its own UnlockSegment.
HGLOBAL LockSegment(UINT selector) {
    auto it = dos::state().blocks.find(selector);
    if (it == dos::state().blocks.end()) return 0;
    ++it->second.locks;
    return selector;
}

void UnlockSegment(UINT handle) {
    auto it = dos::state().blocks.find(handle);
    if (it == dos::state().blocks.end()) return;
    // Tested before the decrement, so the count never drops below zero, even when the fault
    // handler throws and the program carries on.
    if (it->second.locks == 0) {
        char what[64];
        std::snprintf(what, sizeof what, "block %04X unlocked more often than locked", handle);
        dos::raise_fault({static_cast<std::uint16_t>(handle), 0, 0, it->second.size_bytes, what});
    }
    --it->second.locks;
}

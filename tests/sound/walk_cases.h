// The card's block-walk table (voice_chain_test.cpp): each case's chain,
// the pieces the walk makes of it ("sound 8000/1 10, silence 8000 100,
// repeat 2 {, ... }", rates to 8 digits), and where the walk ends.  The
// card's own tests walk it; corvane-voc's run every case through the tool.
#pragma once

#include <ostream>
#include <span>

#include "voc_blocks.h"
#include "voice_chain.h"

namespace corvane_test {

struct WalkCase {
    const char* name;
    voc::Bytes chain;
    const char* pieces;
    card::VoiceChain::End end;
};

std::ostream& operator<<(std::ostream& os, const WalkCase& c);

std::span<const WalkCase> WalkCases();

}  // namespace corvane_test

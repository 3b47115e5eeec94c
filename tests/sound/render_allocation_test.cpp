// The output callback never allocates or frees: this program counts every
// malloc, calloc, realloc and free made while the card renders, through
// every kind of chain and transport state.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "card_fixture.h"

// glibc's own allocator under its internal names. The definitions below take over the public names
// for the whole program, so they forward to these; calling malloc from malloc would recurse
// without end.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void __libc_free(void* block);

namespace {
// Both atomics are constant-initialised, so they are ready for allocations made before main.
// Relaxed order is enough in count(), as only the total matters and no other data is published
// through it.
std::atomic<bool> counting{false};
std::atomic<long> heap_calls{0};
void count() {
    if (counting.load(std::memory_order_relaxed))
        heap_calls.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* block, std::size_t size) {
    count();
    return __libc_realloc(block, size);
}
extern "C" void free(void* block) {
    // Freeing null does nothing to the heap, so it is not counted.
    if (block) count();
    __libc_free(block);
}

namespace {

using namespace voc;

// An output device whose every render is watched.
class WatchedOutput final : public card::AudioOutput {
  public:
    // The buffer is made here, outside the watch. Its 1024 floats hold a period of 256 frames for
    // up to four channels.
    explicit WatchedOutput(card::OutputFormat format) : format_(format), buffer_(512 * 2) {}
    bool open(card::OutputCallbacks callbacks) override {
        callbacks_ = std::move(callbacks);
        open_ = true;
        return true;
    }
    void close() override { open_ = false; }
    bool is_open() const override { return open_; }
    card::OutputFormat format() const override { return format_; }
    bool start() override { return running_ = true; }
    void stop() override { running_ = false; }
    void set_paused(bool paused) override { paused_ = paused; }

    // Renders `periods` periods of 256 frames, counting heap calls; the
    // run's end is told as a device tells it, under the same watch.
    void run(int periods) {
        std::span<float> period(buffer_.data(), 256 * static_cast<std::size_t>(format_.channels));
        for (int i = 0; i < periods; ++i) {
            // A stopped or paused device asks for nothing, so these periods pass without a
            // callback.
            if (!running_ || paused_) continue;
            // The switch is on only around the callbacks; what the test itself allocates, such as
            // the chains, stays out of the count.
            counting = true;
            card::Rendered rendered = callbacks_.render(period);
            if (!rendered.more) callbacks_.played_out();
            counting = false;
            running_ = rendered.more;
        }
    }

  private:
    card::OutputFormat format_;
    std::vector<float> buffer_;
    card::OutputCallbacks callbacks_;
    bool open_ = false;
    bool running_ = false;
    bool paused_ = false;
};

class RenderHeap : public card_test::CardTest,
                   public ::testing::WithParamInterface<card::OutputFormat> {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        auto out = std::make_unique<WatchedOutput>(GetParam());
        // The card takes ownership with the move below, so the raw pointer has to be taken first;
        // it is good only while the card keeps the device.
        watched = out.get();
        card::install_card(std::move(out), std::make_unique<card::CapturingInput>(), {});
        ASSERT_EQ(Initialise(), 0u);
        // The counter is global and outlives a test, so a count left by an earlier one is cleared
        // here.
        heap_calls = 0;
    }
    WatchedOutput* watched = nullptr;
};

TEST_P(RenderHeap, RenderingNeverTouchesTheHeap) {
    const Bytes chains[] = {
        Voice(131, 0, Ramp(3000)) + Terminator(),
        Voice(131, 1, Ramp(2000)) + Silence(2000, 156) + Voice(156, 3, Ramp(500)) + Terminator(),
        RepeatStart(5) + Voice(131, 0, Ramp(300)) + Silence(100, 131) + RepeatEnd() + Terminator(),
        Extended(49536, 0, true) + Voice(0, 0, Ramp(4000)) + Voice(131, 0, Ramp(100)) +
            Terminator(),
        Type9(22050, 16, 2, 4, Ramp(6000)) + Terminator(),
    };
    for (const Bytes& chain : chains) {
        Play(chain);
        watched->run(3);
        Call(ctvoice::kPauseVoice);
        watched->run(2);
        Call(ctvoice::kContinueVoice);
        Speaker(false);
        watched->run(2);
        Speaker(true);
        // At 48000 Hz, 200 periods are 51,200 frames, about 1.07 s. The first chain's 3000 samples
        // at 8000 Hz last 0.375 s, which is 18,000 frames or about 71 periods, so the run passes
        // its end.
        watched->run(200);  // to the end and beyond
        EXPECT_EQ(Status(), 0);
        // The second Play is stopped after one period, in mid-voice; the run after it watches
        // whatever the device is still asked to render.
        Play(chain);
        watched->run(1);
        Call(ctvoice::kStopVoice);
        watched->run(1);
    }
    // The count runs over all the chains, so a failure here does not tell which one touched the
    // heap.
    EXPECT_EQ(heap_calls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderHeap,
                         ::testing::Values(card::OutputFormat{48000, 2},
                                           card::OutputFormat{8000, 1},
                                           card::OutputFormat{44100, 1}));

TEST(HeapCounting, SeesAnAllocation) {
    // The counter itself works: otherwise the test above proves nothing.
    heap_calls = 0;
    counting = true;
    // The volatile pointer keeps the compiler from dropping the unused malloc and free pair. The
    // free comes after the switch is off, which leaves exactly one call counted.
    void* volatile block = std::malloc(64);
    counting = false;
    std::free(block);
    EXPECT_EQ(heap_calls.load(), 1);
}

}  // namespace

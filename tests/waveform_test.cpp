// The waveform view and the rate control, in the program's main window on
// the headless host: the graph's coordinates, the file and rate lines, the
// place of the scroll bar and the rate text, the notice for other data,
// and every scroll code of WM_HSCROLL.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/controls/scroll_bar.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/screen_text.h"
#include "platform/window_view.h"
#include "program_fixture.h"
#include "state/shared.h"
#include "view/waveform.h"
#include "voice/voice_image.h"

namespace {

using Bytes = std::vector<unsigned char>;
using platform::DrawOp;

constexpr BYTE kVoiceBlock = 1;

// A ".VOC" image: the header, one block of the given type whose length
// field says `claimed` bytes, the samples, and the terminator.
Bytes VocImage(BYTE type, LONG claimed, BYTE tc, const Bytes& samples) {
    Bytes file(26);
    std::memcpy(file.data(), "Creative Voice File\x1A", 20);
    file[20] = 26, file[22] = 0x0A, file[23] = 0x01, file[24] = 0x29, file[25] = 0x11;
    Bytes block = {type, static_cast<unsigned char>(claimed),
                   static_cast<unsigned char>(claimed >> 8),
                   static_cast<unsigned char>(claimed >> 16), tc, 0};
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), samples.begin(), samples.end());
    file.push_back(0);
    return file;
}

// The row a sample lands on, in integers: (ysize - 1) - (ysize - yoffset) v / 255.
int Row(int ysize, int yoffset, int v) {
    return ((ysize - 1) * 255 - (ysize - yoffset) * v) / 255;
}

struct Trace {
    std::vector<DrawOp> lines;  // every line of the paint, the axis first
    std::vector<DrawOp> texts;
};

class Waveform : public corvane_test::ProgramWithoutDriverFixture {
  protected:
    // Puts an image in DOS memory as the loader does and lets SetPointers
    // take it.
    void Load(const Bytes& image, const char* name = "TAKE1.VOC") {
        ASSERT_TRUE(corvane_test::LoadVoiceImage(image));
        std::strcpy(szFileName, name);
    }
    void LoadSamples(const Bytes& samples, BYTE tc = 131) {
        Load(VocImage(kVoiceBlock, static_cast<LONG>(samples.size()) + 2, tc, samples));
    }

    // One paint of a client area of the given size.
    Trace Paint(int width, int height) {
        platform::client_resized(hWnd, width, height);
        host->drawing(hWnd).clear();
        InvalidateRect(hWnd, nullptr, TRUE);
        UpdateWindow(hWnd);
        Trace trace;
        for (const DrawOp& op : host->drawing(hWnd).ops()) {
            if (op.kind == DrawOp::Kind::Line) trace.lines.push_back(op);
            if (op.kind == DrawOp::Kind::Text) trace.texts.push_back(op);
        }
        return trace;
    }

    // The trace as the graph must draw it: for each column the rows of its
    // smallest and largest sample.
    static std::vector<POINT> ExpectedTrace(int xsize, int ysize, const Bytes& samples) {
        const int xoffset = xsize / 16, yoffset = (2 * ysize - 1) / 3, width = xsize - xoffset;
        const int count = static_cast<int>(samples.size());
        const int a = std::max(count / width, 1);
        std::vector<POINT> points;
        for (int i = 0; i < width && i < count; ++i) {
            int low = 255, high = 0;
            for (int j = 0; j < a; ++j) {
                low = std::min<int>(low, samples[i * a + j]);
                high = std::max<int>(high, samples[i * a + j]);
            }
            points.push_back(POINT{xoffset + i, Row(ysize, yoffset, low)});
            points.push_back(POINT{xoffset + i, Row(ysize, yoffset, high)});
        }
        return points;
    }

    static void ExpectTrace(const Trace& trace, POINT start, const std::vector<POINT>& points) {
        ASSERT_EQ(trace.lines.size(), points.size() + 1) << "the axis and two lines per column";
        POINT from = start;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const DrawOp& line = trace.lines[k + 1];
            ASSERT_EQ(line.from.x, from.x) << "line " << k;
            ASSERT_EQ(line.from.y, from.y) << "line " << k;
            ASSERT_EQ(line.to.x, points[k].x) << "line " << k;
            ASSERT_EQ(line.to.y, points[k].y) << "line " << k;
            from = points[k];
        }
    }

    std::string RateText() const { return platform::window_view(hwndstatic)->text; }
    RECT PlaceOf(HWND hwnd) const { return platform::window_view(hwnd)->rect; }

};

const DrawOp* FindText(const Trace& trace, const std::string& text) {
    for (const DrawOp& op : trace.texts)
        if (op.text == text) return &op;
    return nullptr;
}

TEST_F(Waveform, AHundredSamplesIn640By300GiveOneColumnEachAndEndAfter100) {
    Bytes samples(100);
    for (int k = 0; k < 100; ++k) samples[k] = static_cast<unsigned char>(k * 53 % 256);
    samples[10] = 255, samples[11] = 0;
    LoadSamples(samples);
    Trace trace = Paint(640, 300);
    ASSERT_EQ(xchar, 7);
    ASSERT_EQ(ychar, 16);

    // Labels at the graph's left edge, xoffset 40, top 199.
    struct Label {
        const char* text;
        int x, y;
    } labels[] = {{"255-", 40 - 28, 190}, {"128-", 40 - 28, 240}, {"0_", 40 - 14, 284}};
    for (const Label& l : labels) {
        const DrawOp* op = FindText(trace, l.text);
        ASSERT_NE(op, nullptr) << l.text;
        EXPECT_EQ(op->from.x, l.x) << l.text;
        EXPECT_EQ(op->from.y, l.y) << l.text;
    }
    // The axis runs between the rows of 255 and 0, one pixel left of the graph.
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines[0].from.x, 39);
    EXPECT_EQ(trace.lines[0].from.y, 198);
    EXPECT_EQ(trace.lines[0].to.x, 39);
    EXPECT_EQ(trace.lines[0].to.y, 299);

    ExpectTrace(trace, POINT{40, 248}, ExpectedTrace(640, 300, samples));
    // 255 on row 198, 0 on row 299, the last column at 40 + 99.
    EXPECT_EQ(trace.lines[1 + 2 * 10].to.y, 198);
    EXPECT_EQ(trace.lines[1 + 2 * 11].to.y, 299);
    EXPECT_EQ(trace.lines.back().to.x, 139);
}

TEST_F(Waveform, LongBlocksShareColumnsAndLeaveOutTheRemainder) {
    struct Case {
        int samples;
        int width, height;
    } cases[] = {{6000, 640, 300}, {6005, 640, 300}, {6000, 640, 1000}, {65503, 1024, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " samples in " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        TearDown();
        SetUp();
        // Mid-range samples, the extremes where they fall.
        Bytes samples(c.samples);
        for (int k = 0; k < c.samples; ++k) samples[k] = static_cast<unsigned char>(60 + k * 7 % 131);
        const int width = c.width - c.width / 16;
        const int drawn = std::max(c.samples / width, 1) * width;
        samples[drawn - 1] = 255;  // the last sample drawn
        samples[0] = 0;
        for (int k = drawn; k < c.samples; ++k) samples[k] = k % 2 ? 255 : 0;  // never drawn
        LoadSamples(samples);
        Trace trace = Paint(c.width, c.height);
        const int yoffset = (2 * c.height - 1) / 3;
        ExpectTrace(trace, POINT{c.width / 16, yoffset + (c.height - yoffset) / 2 - 1},
                    ExpectedTrace(c.width, c.height, samples));
        ASSERT_FALSE(trace.lines.empty());
        EXPECT_EQ(trace.lines.back().to.y, yoffset - 1) << "the last column holds the 255";
        EXPECT_EQ(trace.lines[1].to.y, c.height - 1) << "the first column holds the 0";
    }
}

TEST_F(Waveform, AThousandPixelsHighPutTheGraphAt666) {
    LoadSamples(Bytes{255, 0, 128});
    Trace trace = Paint(640, 1000);
    ASSERT_EQ(trace.lines.size(), 7u);
    EXPECT_EQ(trace.lines[0].from.y, 665);
    EXPECT_EQ(trace.lines[0].to.y, 999);
    EXPECT_EQ(trace.lines[1].from.y, 666 + 167 - 1);
    EXPECT_EQ(trace.lines[1].to.y, 665);
    EXPECT_EQ(trace.lines[3].to.y, 999);
    EXPECT_EQ(trace.lines[5].to.y, Row(1000, 666, 128));  // 831.3
}

TEST_F(Waveform, WithoutSamplesOrWidthOnlyLabelsAndAxisAreDrawn) {
    struct Case {
        const char* what;
        LONG claimed;
        int samples;
        int width;
    } cases[] = {{"block length 2", 2, 0, 640},
                 {"block length 1", 1, 0, 640},
                 {"block length 0", 0, 0, 640},
                 {"a client area 0 pixels wide", 102, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Load(VocImage(kVoiceBlock, c.claimed, 131, Bytes(c.samples, 200)));
        Trace trace = Paint(c.width, 300);
        EXPECT_EQ(trace.lines.size(), 1u) << "the axis alone";
        EXPECT_NE(FindText(trace, "255-"), nullptr);
        EXPECT_NE(FindText(trace, "128-"), nullptr);
        EXPECT_NE(FindText(trace, "0_"), nullptr);
        EXPECT_NE(FindText(trace, "Sampling Rate:"), nullptr);
    }
}

TEST_F(Waveform, ABlockClaimingMoreThanTheImageHoldsIsReadOnlyInsideIt) {
    // 60,000 samples claimed, 100 there: the image ends after them and the
    // terminator, and any read past it is a fault.
    Bytes samples(100, 128);
    samples[99] = 255;
    Load(VocImage(kVoiceBlock, 60002, 131, samples));
    Trace trace;
    ASSERT_NO_THROW(trace = Paint(640, 300));
    Bytes present = samples;
    present.push_back(0);  // the terminator is the last byte inside
    ExpectTrace(trace, POINT{40, 248}, ExpectedTrace(640, 300, present));

    // Claimed past the 64 KB a selector reaches, in a full-size image.
    TearDown();
    SetUp();
    Bytes many(65503, 100);
    Load(VocImage(kVoiceBlock, 0xFFFFFF, 131, many));
    ASSERT_NO_THROW(trace = Paint(640, 300));
    EXPECT_EQ(trace.lines.size(), 1u + 2 * 600);
}

TEST_F(Waveform, TheVoiceGoesOnInTheContinuationBlocksAfterTheFirst) {
    // 1,024 samples in the voice block and 2,284 in two continuations, as
    // ffmpeg cuts a voice: the graph shows all 3,308, five to a column.
    Bytes samples(3308);
    for (int k = 0; k < 3308; ++k) samples[k] = static_cast<unsigned char>(60 + k * 7 % 131);
    samples[2999] = 255;  // in the last column drawn, in the second continuation
    samples[1500] = 0;    // in the first continuation
    auto block = [&](BYTE type, int from, int to, Bytes head) {
        const LONG length = static_cast<LONG>(head.size()) + (to - from);
        Bytes out = {type, static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8), 0};
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), samples.begin() + from, samples.begin() + to);
        return out;
    };
    Bytes image = VocImage(kVoiceBlock, 1026, 131, Bytes(samples.begin(), samples.begin() + 1024));
    image.pop_back();  // the terminator goes after the continuations
    for (const Bytes& more : {block(2, 1024, 2048, {}), block(2, 2048, 3308, {})})
        image.insert(image.end(), more.begin(), more.end());
    image.push_back(0);
    Load(image);
    Trace trace = Paint(640, 300);
    ExpectTrace(trace, POINT{40, 248}, ExpectedTrace(640, 300, samples));
    EXPECT_EQ(trace.lines.back().to.y, 198) << "the 255 of the last continuation";

    // A marker between ends the voice: only the first block is drawn.
    TearDown();
    SetUp();
    image = VocImage(kVoiceBlock, 1026, 131, Bytes(samples.begin(), samples.begin() + 1024));
    image.pop_back();
    for (const Bytes& more : {Bytes{4, 2, 0, 0, 1, 0}, block(2, 1024, 3308, {})})
        image.insert(image.end(), more.begin(), more.end());
    image.push_back(0);
    Load(image);
    trace = Paint(640, 300);
    ExpectTrace(trace, POINT{40, 248},
                ExpectedTrace(640, 300, Bytes(samples.begin(), samples.begin() + 1024)));
}

TEST_F(Waveform, AContinuationClaimingMoreThanTheImageHoldsIsReadOnlyInsideIt) {
    Bytes first(300, 90), more(100, 160);
    more[99] = 255;
    Bytes image = VocImage(kVoiceBlock, 302, 131, first);
    image.pop_back();
    // It says 60,000 bytes; 100 are there, and nothing after them.
    image.insert(image.end(), {2, 0x60, 0xEA, 0});
    image.insert(image.end(), more.begin(), more.end());
    Load(image);
    Trace trace;
    ASSERT_NO_THROW(trace = Paint(640, 300));
    Bytes voice = first;
    voice.insert(voice.end(), more.begin(), more.end());
    ExpectTrace(trace, POINT{40, 248}, ExpectedTrace(640, 300, voice));
}

TEST_F(Waveform, TheFileAndRateLinesAndTheControlsStandAboveTheGraph) {
    LoadSamples(Bytes(100, 128), 166);
    lSamplingRate = 12345;
    Trace trace = Paint(640, 300);
    const int S = GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_EQ(S, 17);
    struct Line {
        const char* text;
        int x, y;
    } lines[] = {{"Sampling Rate:", 320 - 15 * 7, 140},  // 200 - 3.5 S = 140.5
                 {"FILE:", 320 - 10 * 7, 115},           // 200 - 5 S
                 {"TAKE1.VOC", 320 - 4 * 7, 115}};
    for (const Line& l : lines) {
        const DrawOp* op = FindText(trace, l.text);
        ASSERT_NE(op, nullptr) << l.text;
        EXPECT_EQ(op->from.x, l.x) << l.text;
        EXPECT_EQ(op->from.y, l.y) << l.text;
    }
    RECT bar = PlaceOf(hwndscroll);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.top, 166);  // 200 - 2 S
    EXPECT_EQ(bar.right, 640);
    EXPECT_EQ(bar.bottom, 166 + S);
    RECT rate = PlaceOf(hwndstatic);
    EXPECT_EQ(rate.left, 320);
    EXPECT_EQ(rate.top, 140);
    EXPECT_EQ(rate.right - rate.left, 8 * 7);
    EXPECT_EQ(rate.bottom - rate.top, 16 + 2);
    int low = -1, high = -1;
    GetScrollRange(hwndscroll, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 211);
    EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), 166);
    EXPECT_EQ(RateText(), "11111");
    EXPECT_EQ(lSamplingRate, 12345) << "painting leaves the rate";
    EXPECT_EQ(bDataSaved, 1);
    EXPECT_EQ(FindText(trace, "This file contains data other than"), nullptr);
}

TEST_F(Waveform, TheRateTextShowsWhatTheTimeConstantGives) {
    struct Case {
        BYTE tc;
        const char* text;
    } cases[] = {{131, "8000"}, {0, "3906"}, {211, "22222"}, {166, "11111"}, {240, "62500"}};
    LoadSamples(Bytes(10, 128));
    for (const Case& c : cases) {
        spDataBlockHeader->sr = c.tc;
        Paint(640, 300);
        EXPECT_EQ(RateText(), c.text) << "time constant " << int(c.tc);
    }
}

// Eight average widths hold the rate only where digits are no wider than
// the average; the box takes the width of the widest rate, 1000000 Hz
// (time constant 255, which a file may hold), where they are wider, so
// the whole number shows.
TEST_F(Waveform, TheRateBoxHoldsTheWidestRateWhole) {
    struct Case {
        const char* what;
        int digit_width;  // the average is 7
        int box_width;
    } cases[] = {{"digits of the average width", 7, 8 * 7},
                 {"digits one pixel wider", 8, 8 * 7},
                 {"digits two pixels wider", 9, 7 * 9},
                 {"digits twice as wide", 14, 7 * 14}};
    LoadSamples(Bytes(10, 128), 255);
    for (const Case& c : cases) {
        host->drawing(hWnd).set_char_width("0123456789", c.digit_width);
        Paint(640, 300);
        EXPECT_EQ(RateText(), "1000000") << c.what;
        RECT rate = PlaceOf(hwndstatic);
        EXPECT_EQ(rate.left, 320) << c.what << ": the rate starts at the middle";
        EXPECT_EQ(rate.right - rate.left, c.box_width) << c.what;
        EXPECT_GE(rate.right - rate.left, host->drawing(hWnd).text_width("1000000")) << c.what;
    }
}

// The labels stand where the layout's average widths put them while the
// font draws them no wider than that leaves room for; a font whose
// letters run wider moves them left, so an average width stays between
// each label and what it names.
TEST_F(Waveform, ALabelWiderThanItsPlaceKeepsAGapBeforeWhatItNames) {
    struct Case {
        const char* what;
        const char* letters;  // drawn `width` wide; the average is 7
        int width;
        int rate_label_x, file_label_x;
    } cases[] = {
        // "Sampling Rate:" 98 wide, "FILE:" 35: the places the layout gives.
        {"letters of the average width", "", 0, 320 - 15 * 7, 320 - 10 * 7},
        {"narrower capitals", "SRFILE", 5, 320 - 15 * 7, 320 - 10 * 7},
        // 2 * 8 + 12 * 7 = 100 and 4 * 8 + 7 = 39: each past its room.
        {"capitals one pixel wider", "SRFILE", 8, 320 - 7 - 100, 320 - 4 * 7 - 7 - 39},
        // 14 * 10 = 140 and 5 * 10 = 50.
        {"every letter wider", "SamplingRte :FILE", 10, 320 - 7 - 140, 320 - 4 * 7 - 7 - 50},
    };
    LoadSamples(Bytes(10, 128), 255);
    for (const Case& c : cases) {
        host->drawing(hWnd).set_char_width(c.letters, c.width);
        Trace trace = Paint(640, 300);
        const DrawOp* rate_label = FindText(trace, "Sampling Rate:");
        const DrawOp* file_label = FindText(trace, "FILE:");
        const DrawOp* file = FindText(trace, "TAKE1.VOC");
        ASSERT_TRUE(rate_label && file_label && file) << c.what;
        EXPECT_EQ(rate_label->from.x, c.rate_label_x) << c.what;
        EXPECT_EQ(file_label->from.x, c.file_label_x) << c.what;
        EXPECT_LE(rate_label->rect.right + 7, PlaceOf(hwndstatic).left) << c.what << ": the rate";
        EXPECT_LE(file_label->rect.right + 7, file->from.x) << c.what << ": the file name";
        EXPECT_EQ(file->from.x, 320 - 4 * 7) << c.what << ": what is named stays";
        host->drawing(hWnd).set_char_width(c.letters, 0);
    }
}

TEST_F(Waveform, ABlockOfOtherDataGetsTheNoticeAndNothingElse) {
    Load(VocImage(8, 4, 0, Bytes(2, 0)));  // an extended block
    const std::string rate_before = RateText();
    Trace trace = Paint(640, 300);
    ASSERT_EQ(trace.texts.size(), 2u);
    EXPECT_EQ(trace.texts[0].text, "This file contains data other than");
    EXPECT_EQ(trace.texts[0].from.x, 320 - 17 * 7);
    EXPECT_EQ(trace.texts[0].from.y, 234);  // 250 - 16
    EXPECT_EQ(trace.texts[1].text, "simple voice data and cannot be edited.");
    EXPECT_EQ(trace.texts[1].from.x, 320 - 19 * 7);
    EXPECT_EQ(trace.texts[1].from.y, 266);
    EXPECT_TRUE(trace.lines.empty());
    RECT bar = PlaceOf(hwndscroll);
    EXPECT_EQ(bar.right - bar.left, 0) << "the scroll bar keeps its place";
    EXPECT_EQ(RateText(), rate_before);
}

TEST_F(Waveform, WithoutAnImageTheViewDrawsAndTouchesNothing) {
    Trace trace = Paint(640, 300);
    EXPECT_TRUE(trace.texts.empty());
    EXPECT_TRUE(trace.lines.empty());
    RECT bar = PlaceOf(hwndscroll);
    EXPECT_EQ(bar.right - bar.left, 0);
    int low = -1, high = -1;
    GetScrollRange(hwndscroll, SB_CTL, &low, &high);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(RateText(), "");
}

TEST_F(Waveform, EveryScrollCodeSetsTheTimeConstantRateThumbAndText) {
    struct Case {
        WPARAM code;
        int from;
        WORD thumb;  // the low word of lParam
        int expected;
    } cases[] = {
        {SB_LINEUP, 0, 0, 0},          {SB_LINEUP, 10, 0, 9},
        {SB_LINEUP, 240, 0, 239},      {SB_LINEDOWN, 10, 0, 11},
        {SB_LINEDOWN, 211, 0, 211},    {SB_LINEDOWN, 240, 0, 211},
        {SB_PAGEUP, 10, 0, 0},         {SB_PAGEUP, 20, 0, 4},
        {SB_PAGEUP, 240, 0, 224},      {SB_PAGEUP, 0, 0, 0},
        {SB_PAGEDOWN, 200, 0, 211},    {SB_PAGEDOWN, 100, 0, 116},
        {SB_PAGEDOWN, 240, 0, 211},    {SB_THUMBPOSITION, 131, 166, 166},
        {SB_THUMBPOSITION, 20, 0x1234, 0x34}, {SB_THUMBTRACK, 100, 20, 20},
        {SB_THUMBTRACK, 0, 211, 211},  {SB_TOP, 100, 0, 0},
        {SB_TOP, 240, 0, 0},           {SB_BOTTOM, 20, 0, 211},
        {SB_BOTTOM, 0, 0, 211},        {SB_ENDSCROLL, 131, 0, 131},
        {SB_ENDSCROLL, 240, 0, 240},   {SB_ENDSCROLL, 10, 99, 10},
        {9, 200, 77, 200},
    };
    LoadSamples(Bytes(10, 128));
    Paint(640, 300);  // the bar's range
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " from " + std::to_string(c.from));
        spDataBlockHeader->sr = static_cast<BYTE>(c.from);
        SetScrollPos(hwndscroll, SB_CTL, 105, FALSE);
        SetWindowText(hwndstatic, "");
        bDataSaved = 1;
        lSamplingRate = 1;
        EXPECT_EQ(SendMessage(hWnd, WM_HSCROLL, c.code, MAKELONG(c.thumb, hwndscroll)), 0);
        const LONG rate = 1000000L / (256 - c.expected);
        EXPECT_EQ(spDataBlockHeader->sr, c.expected);
        EXPECT_EQ(lSamplingRate, rate);
        EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), std::min(c.expected, 211))
            << "the thumb goes only as far as the range";
        EXPECT_EQ(RateText(), std::to_string(rate));
        EXPECT_EQ(bDataSaved, 0);
    }
}

TEST_F(Waveform, ThumbPositionFromTheDataDialogAdoptsTheTimeConstantEverywhere) {
    LoadSamples(Bytes(10, 128));
    Paint(640, 300);
    SendMessage(hWnd, WM_HSCROLL, SB_THUMBPOSITION, 166);
    EXPECT_EQ(spDataBlockHeader->sr, 166);
    EXPECT_EQ(MAKELP<BYTE>(wDataSelector, 30)[0], 166) << "in the block header of the image";
    EXPECT_EQ(lSamplingRate, 11111);
    EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), 166);
    EXPECT_EQ(RateText(), "11111");
    EXPECT_EQ(bDataSaved, 0);
}

TEST_F(Waveform, ScrollingWithoutAVoiceBlockChangesNothing) {
    struct Case {
        const char* what;
        bool other_data;  // else the image was released
    } cases[] = {{"no image loaded", false}, {"a first block of other data", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The bar where an earlier voice block left it.
        SetScrollRange(hwndscroll, SB_CTL, 0, 211, FALSE);
        SetScrollPos(hwndscroll, SB_CTL, 131, FALSE);
        SetWindowText(hwndstatic, "8000");
        if (c.other_data) {
            Load(VocImage(8, 4, 131, Bytes(2, 0)));
        } else {
            LoadSamples(Bytes(10, 128));
            bDataFileLoaded = 0;
        }
        const BYTE sr_before = spDataBlockHeader->sr;
        lSamplingRate = 8000;
        for (WPARAM code : {SB_LINEUP, SB_PAGEDOWN, SB_THUMBPOSITION, SB_BOTTOM, SB_ENDSCROLL})
            EXPECT_EQ(SendMessage(hWnd, WM_HSCROLL, code, MAKELONG(50, hwndscroll)), 0);
        EXPECT_EQ(spDataBlockHeader->sr, sr_before);
        EXPECT_EQ(lSamplingRate, 8000);
        EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), 131);
        EXPECT_EQ(RateText(), "8000");
        EXPECT_EQ(bDataSaved, 1);
    }
}

// What a screen reader reads of the view: the drawn lines, the rate text
// on its caption's line, the bar named by that caption; each following the
// program as the rate and the file change, and the host told of it.
TEST_F(Waveform, AScreenReaderReadsTheLinesAndNamesTheBarAndFollowsThem) {
    auto lines_of = [this] {
        std::vector<std::string> texts;
        for (const platform::ScreenLine& line : platform::screen_lines(hWnd)) texts.push_back(line.text);
        return texts;
    };
    using Lines = std::vector<std::string>;
    LoadSamples(Bytes(100, 128), 166);
    Paint(640, 300);
    EXPECT_EQ(lines_of(), (Lines{"FILE: TAKE1.VOC", "Sampling Rate: 11111", "255-", "128-", "0_"}));
    EXPECT_EQ(platform::accessible_name(hwndscroll), "Sampling Rate");
    EXPECT_EQ(platform::accessible_name(hwndstatic), "11111");
    EXPECT_EQ(platform::accessible_name(hwndbutton[0]), "Play");
    const platform::ScreenLine file = platform::screen_lines(hWnd)[0];
    EXPECT_EQ(file.rect.left, 320 - 10 * 7);
    EXPECT_EQ(file.rect.top, 115);

    // A step of the bar sets the rate text without a paint of the window.
    host->clear_changes();
    SendMessage(hWnd, WM_HSCROLL, SB_LINEDOWN, MAKELONG(0, hwndscroll));
    EXPECT_EQ(lines_of()[1], "Sampling Rate: 11235");  // 1000000 / (256 - 167)
    auto told = [this](HWND hwnd) {
        for (const auto& [changed, what] : host->changes())
            if (changed == hwnd && (what & platform::WindowChange::ScreenText)) return true;
        return false;
    };
    EXPECT_TRUE(told(hWnd)) << "the window's lines changed";
    EXPECT_TRUE(told(hwndscroll)) << "its children's names may have";

    // Another file: its name on the file line, nothing of the old one.
    std::strcpy(szFileName, "SECOND.SND");
    host->clear_changes();
    Paint(640, 300);
    EXPECT_EQ(lines_of()[0], "FILE: SECOND.SND");
    EXPECT_TRUE(told(hWnd));
    // The same paint again changes nothing the reader hears of.
    host->clear_changes();
    Paint(640, 300);
    EXPECT_FALSE(told(hWnd));

    // A block the view cannot show: only the notice is read, and the bar,
    // with no caption drawn above it, has no name.
    Load(VocImage(8, 4, 0, Bytes(2, 0)));
    Paint(640, 300);
    EXPECT_EQ(lines_of(), (Lines{"This file contains data other than", "simple voice data and cannot be edited."}));
    EXPECT_EQ(platform::accessible_name(hwndscroll), "");
}

}  // namespace

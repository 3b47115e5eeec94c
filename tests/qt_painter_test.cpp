// The Qt host's painter as a Windows program meets it: lines leave out
// their end point pixel for pixel as on the recording surface, and text
// stands at the top-left of its cell.  The painter keeps fills and lines
// back and writes them later along the rows, so sessions of mixed fills,
// lines in several colours, clips and text are compared pixel for pixel
// with the same calls done one after another.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/qt/pixel_spans.h"
#include "platform/surface.h"
#include "qt_fixture.h"
#include "win16.h"

namespace {

// A window of 500 x 300 with nothing on its client area but the program's
// drawing.
class QtPainter : public corvane_test::QtFixture {
  protected:
    void SetUp() override {
        QtFixture::SetUp();
        top = OpenPlainWindow("Painter Probe", 500, 300);
        ASSERT_NE(top, 0);
        client = ClientArea(TopLevel("Painter Probe"));
        ASSERT_NE(client, nullptr);
    }

    HWND top = 0;
    QWidget* client = nullptr;
};

TEST_F(QtPainter, PainterLinesAreTheRecordedPixelsWithoutTheirEndPoints) {
    // Columns as a waveform draws them, slopes between them, and lines that
    // run off the client area.
    struct Line {
        int x0, y0, x1, y1;
    };
    std::vector<Line> lines = {{20, 10, 20, 60},  {21, 60, 21, 10},  {22, 10, 60, 25},
                               {60, 25, 23, 80},  {5, 5, 5, 5},      {480, 250, 600, 290},
                               {-30, 40, 30, 45}, {450, 280, 450, 400}};
    std::mt19937 random(7);
    for (int k = 0; k < 40; ++k)
        lines.push_back(Line{int(random() % 300), int(random() % 200), int(random() % 300),
                             int(random() % 200)});
    const QSize size = client->size();
    for (const Line& l : lines) {
        SCOPED_TRACE(std::to_string(l.x0) + "," + std::to_string(l.y0) + " to " +
                     std::to_string(l.x1) + "," + std::to_string(l.y1));
        InvalidateRect(top, nullptr, TRUE);
        Pump(1);
        HDC hdc = GetDC(top);
        MoveTo(hdc, l.x0, l.y0);
        LineTo(hdc, l.x1, l.y1);
        ReleaseDC(top, hdc);
        Pump(1);
        const QImage shown = Grab(client);
        std::set<std::pair<int, int>> expected, drawn;
        for (POINT p : platform::line_pixels(l.x0, l.y0, l.x1, l.y1))
            if (p.x >= 0 && p.y >= 0 && p.x < size.width() && p.y < size.height())
                expected.insert({p.x, p.y});
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (QColor(shown.pixel(x, y)) != QColor(Qt::white)) drawn.insert({x, y});
        ASSERT_EQ(drawn, expected);
    }
}

// The client area as the calls, done one after another, leave it: lines
// are line_pixels, fills whole rectangles, both inside the clip.  Where
// text was drawn and nothing since, the pixels are not known.
struct PixelModel {
    int width = 0, height = 0;
    std::vector<QRgb> pixels;
    std::vector<char> known;
    void resize(int w, int h) {
        std::vector<QRgb> next(static_cast<std::size_t>(w * h), qRgb(255, 255, 255));
        std::vector<char> next_known(static_cast<std::size_t>(w * h), 1);
        for (int y = 0; y < std::min(h, height); ++y)
            for (int x = 0; x < std::min(w, width); ++x) {
                next[y * w + x] = pixels[y * width + x];
                next_known[y * w + x] = known[y * width + x];
            }
        width = w, height = h, pixels = std::move(next), known = std::move(next_known);
    }
    void set(int x, int y, QRgb colour) {
        pixels[y * width + x] = colour;
        known[y * width + x] = 1;
    }
    void forget(const RECT& r) {
        for (int y = std::max(r.top, 0); y < std::min<int>(r.bottom, height); ++y)
            for (int x = std::max(r.left, 0); x < std::min<int>(r.right, width); ++x)
                known[y * width + x] = 0;
    }
    void erase() {
        std::fill(pixels.begin(), pixels.end(), qRgb(255, 255, 255));
        std::fill(known.begin(), known.end(), 1);
    }
    bool inside(int x, int y, const platform::Clip& clip) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return !clip || (x >= clip->left && x < clip->right && y >= clip->top && y < clip->bottom);
    }
    void line(int x0, int y0, int x1, int y1, QRgb colour, const platform::Clip& clip) {
        for (POINT p : platform::line_pixels(x0, y0, x1, y1))
            if (inside(p.x, p.y, clip)) set(p.x, p.y, colour);
    }
    void fill(const RECT& r, QRgb colour, const platform::Clip& clip) {
        for (int y = std::max(r.top, 0); y < std::min<int>(r.bottom, height); ++y)
            for (int x = std::max(r.left, 0); x < std::min<int>(r.right, width); ++x)
                if (inside(x, y, clip)) set(x, y, colour);
    }
};

// Where the shown client area differs from the model, as "x,y", up to five.
std::string Differences(const QImage& shown, const PixelModel& model) {
    if (shown.width() != model.width || shown.height() != model.height)
        return "size " + std::to_string(shown.width()) + "x" + std::to_string(shown.height());
    std::string text;
    int count = 0;
    for (int y = 0; y < model.height; ++y)
        for (int x = 0; x < model.width; ++x)
            if (model.known[y * model.width + x] &&
                (shown.pixel(x, y) & 0xFFFFFF) != (model.pixels[y * model.width + x] & 0xFFFFFF) &&
                count++ < 5)
                text += " " + std::to_string(x) + "," + std::to_string(y);
    return count ? std::to_string(count) + " pixels differ:" + text : "";
}

TEST_F(QtPainter, KeptBackFillsAndLinesLeaveThePixelsOfTheCallsInOrder) {
    platform::Surface* surface = platform::host()->surface(top);
    ASSERT_NE(surface, nullptr);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), blue = qRgb(0, 0, 255);
    const platform::Rgb colours[] = {
        platform::kBlack, {0, 0, 255}, {128, 128, 128}, platform::kWhite};
    PixelModel model;
    // The image starts white; an erase makes sure.
    InvalidateRect(top, nullptr, TRUE);
    Pump(1);
    model.resize(client->width(), client->height());
    std::mt19937 random(11);
    auto any = [&](int from, int to) { return from + int(random() % unsigned(to - from)); };
    auto random_clip = [&]() -> platform::Clip {
        if (random() % 3) return std::nullopt;
        const int l = any(-20, 300), t = any(-20, 200);
        return RECT{l, t, l + any(0, 250), t + any(0, 150)};
    };
    auto rgb = [](platform::Rgb c) { return qRgb(c.r, c.g, c.b); };
    // Each round is one drawing session; the image carries over to the
    // next.  Some rounds change the window's size first, which repaints
    // it erased (CS_HREDRAW): kept pixels must not outlive that erase.
    struct Round {
        const char* what;
        int frame_width, frame_height;            // 0: as it is
        std::optional<platform::Rgb> whole_fill;  // over the whole area first
        bool waveform;                            // columns and slopes between them
        int random_ops;
    } rounds[] = {
        {"columns of a waveform and the slopes between them", 0, 0, platform::kWhite, true, 0},
        {"random lines, fills and text in four colours, some clipped", 0, 0, {}, false, 400},
        {"an erase in white, then more", 0, 0, platform::kWhite, false, 300},
        {"a grey background over the whole area, then more", 0, 0, colours[2], false, 200},
        {"a smaller window", 320, 220, {}, false, 150},
        {"a larger window", 560, 360, {}, false, 150},
        {"a larger window, erased again, a waveform", 600, 400, platform::kWhite, true, 300},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        if (round.frame_width) {
            TopLevel("Painter Probe")->resize(round.frame_width, round.frame_height);
            Pump(2);
            model.resize(client->width(), client->height());
            model.erase();
        }
        surface->begin_drawing();
        model.resize(client->width(), client->height());
        const RECT whole{0, 0, model.width, model.height};
        if (round.whole_fill) {
            surface->fill_rect(whole, *round.whole_fill, std::nullopt);
            model.fill(whole, rgb(*round.whole_fill), std::nullopt);
        }
        if (round.waveform) {
            int previous = 150;
            for (int x = 30; x < 280; ++x) {
                const int low = any(120, 190), high = any(60, low);
                for (int end : {low, high}) {
                    surface->line(x - (end == low), previous, x, end, platform::kBlack,
                                  std::nullopt);
                    model.line(x - (end == low), previous, x, end, black, std::nullopt);
                    previous = end;
                }
            }
        }
        for (int k = 0; k < round.random_ops; ++k) {
            const platform::Clip clip = random_clip();
            const platform::Rgb colour = colours[random() % 4];
            if (random() % 15 == 0) {
                // Text among them, the cells unknown but for a little way
                // round; waiting fills and lines must go under it.
                const int x = any(-20, model.width), y = any(-10, model.height);
                const char* strings[] = {"255-", "0_", "MMMM", "Sampling Rate:"};
                const char* string = strings[random() % 4];
                const std::optional<platform::Rgb> background =
                    random() % 2 ? std::optional<platform::Rgb>(colours[random() % 4])
                                 : std::nullopt;
                surface->text_out(x, y, string, colour, background, clip);
                const int around = surface->font_metrics().height / 4 + 2;
                model.forget(RECT{x - around, y - around, x + surface->text_width(string) + around,
                                  y + surface->font_metrics().height + around});
            } else if (random() % 5 == 0) {
                const int l = any(-30, model.width), t = any(-30, model.height);
                const RECT r{l, t, l + any(0, 200), t + any(0, 120)};
                surface->fill_rect(r, colour, clip);
                model.fill(r, rgb(colour), clip);
            } else {
                // Columns, rows, steep and shallow slopes, some far outside.
                const int x0 = any(-40, model.width + 40), y0 = any(-40, model.height + 40);
                int x1 = any(-40, model.width + 40), y1 = any(-40, model.height + 40);
                if (k % 7 == 0) x1 = x0;
                if (k % 7 == 1) y1 = y0;
                if (k % 11 == 2) x1 = x0 + 1;
                if (k % 13 == 3) x1 = x0 + 5000, y1 = y0 - 7000;
                surface->line(x0, y0, x1, y1, colour, clip);
                model.line(x0, y0, x1, y1, rgb(colour), clip);
            }
        }
        surface->end_drawing();
        Pump(1);
        const QImage shown = Grab(client);
        ASSERT_EQ(Differences(shown, model), "");
    }
    // A paint event while a context is still open shows what was drawn so
    // far, and text goes over the lines before it and under those after.
    surface->begin_drawing();
    surface->fill_rect(RECT{0, 0, model.width, model.height}, platform::kWhite, std::nullopt);
    model.fill(RECT{0, 0, model.width, model.height}, white, std::nullopt);
    for (int y = 20; y < 60; y += 3) {
        surface->line(10, y, 200, y + 40, {0, 0, 255}, std::nullopt);
        model.line(10, y, 200, y + 40, blue, std::nullopt);
    }
    EXPECT_EQ(Differences(Grab(client), model), "") << "shown while drawing";
    // Kept back again when the text comes.
    surface->fill_rect(RECT{35, 25, 150, 60}, colours[2], std::nullopt);
    for (int y = 26; y < 58; y += 4) surface->line(30, y, 160, y + 3, {0, 0, 255}, std::nullopt);
    const platform::FontMetrics font = surface->font_metrics();
    surface->text_out(40, 30, "MMMM", platform::kBlack, platform::Rgb{255, 0, 0}, std::nullopt);
    surface->line(20, 35, 120, 35, platform::kBlack, std::nullopt);
    // And on rows nothing else drew on since the erase.
    surface->text_out(40, model.height - 40, "MMMM", platform::kBlack, std::nullopt, std::nullopt);
    surface->end_drawing();
    Pump(1);
    const QImage shown = Grab(client);
    const int cell_width = surface->text_width("MMMM");
    int blue_in_cell = 0, red_in_cell = 0, dark_in_cell = 0;
    for (int y = 30; y < 30 + font.height; ++y)
        for (int x = 40; x < 40 + cell_width; ++x) {
            if (y == 35) continue;
            const QRgb pixel = shown.pixel(x, y) & 0xFFFFFF;
            blue_in_cell += pixel == (blue & 0xFFFFFF);
            red_in_cell += pixel == 0xFF0000;
            dark_in_cell += qGray(pixel) < 40;
        }
    EXPECT_EQ(blue_in_cell, 0) << "the text's cell covers the lines drawn before it";
    EXPECT_GT(red_in_cell, 0) << "the fill before the text is under its background";
    EXPECT_GT(dark_in_cell, 0) << "the glyphs stand on the background";
    for (int x = 20; x < 120; ++x)
        ASSERT_EQ(shown.pixel(x, 35) & 0xFFFFFF, black & 0xFFFFFF) << "the later line at x " << x;
    // An erase takes all of it away, text too.
    surface->begin_drawing();
    surface->fill_rect(RECT{0, 0, model.width, model.height}, platform::kWhite, std::nullopt);
    surface->end_drawing();
    Pump(1);
    model.erase();
    EXPECT_EQ(Differences(Grab(client), model), "") << "erased";
}

TEST_F(QtPainter, TextStandsAtTheTopLeftOfItsCellInThePaintFont) {
    HDC hdc = GetDC(top);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SetBkColor(hdc, RGB(255, 0, 0));
    TextOut(hdc, 40, 30, "0_", 2);
    ReleaseDC(top, hdc);
    Pump(1);
    const QImage shown = Grab(client);
    const QColor white(Qt::white);
    EXPECT_NE(QColor(shown.pixel(40, 30)), white) << "the cell starts at the point given";
    EXPECT_EQ(QColor(shown.pixel(39, 30)), white);
    EXPECT_EQ(QColor(shown.pixel(40, 29)), white);
    EXPECT_NE(QColor(shown.pixel(40, 30 + tm.tmHeight - 1)), white) << "one font height deep";
    EXPECT_EQ(QColor(shown.pixel(40, 30 + tm.tmHeight)), white);
    int dark = 0;
    for (int y = 30; y < 30 + tm.tmHeight; ++y)
        for (int x = 40; x < 40 + 2 * tm.tmMaxCharWidth; ++x) dark += qGray(shown.pixel(x, y)) < 60;
    EXPECT_GT(dark, 5) << "the characters are inside the cell";
}

// Every form of the row loop this processor runs gives the plain loop's
// pixels: spans short and long (streamed past the cache from 256 pixels),
// starting at every alignment, and nothing written outside them.
TEST(PixelSpans, EveryFormWritesThePixelsOfThePlainLoop) {
    const std::vector<platform::pixel_spans::Path> paths =
        platform::pixel_spans::fill_and_cover_paths();
    ASSERT_FALSE(paths.empty());
    std::mt19937 random(7);
    constexpr int kWidth = 1100;
    std::vector<std::uint32_t> masks(kWidth);
    for (std::uint32_t& m : masks) m = random();
    constexpr QRgb kBefore = 0xff123456, kFill = 0xffffffff, kColour = 0xff000000;
    struct Span {
        int left, right;
    };
    std::vector<Span> spans{{0, 0},  {0, 1},   {3, 4},   {0, 8},  {1, 9},
                            {5, 20}, {0, 255}, {0, 256}, {1, 257}};
    for (int i = 0; i < 200; ++i) {
        const int left = static_cast<int>(random() % kWidth);
        spans.push_back({left, left + static_cast<int>(random() % (kWidth - left + 1))});
    }
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        for (const Span& span : spans) {
            const std::uint32_t bit = std::uint32_t{1} << (random() % 32);
            // Rows of the image start where QImage puts them; the offset
            // moves the span's start through every alignment.
            for (int offset = 0; offset < 8; ++offset) {
                std::vector<QRgb> row(kWidth + 8, kBefore), expected(kWidth + 8, kBefore);
                QRgb* const pixels = row.data() + offset;
                for (int x = span.left; x < span.right; ++x)
                    expected[static_cast<std::size_t>(x + offset)] =
                        masks[static_cast<std::size_t>(x)] & bit ? kColour : kFill;
                path.run(pixels, masks.data(), span.left, span.right, bit, kFill, kColour);
                ASSERT_EQ(row, expected)
                    << "span " << span.left << ".." << span.right << ", offset " << offset;
            }
        }
    }
}

}  // namespace

// A drawing surface that records the calls made on it, for tests: the
// headless host gives one to every window.  Text is measured as if every
// character were the font's average width, unless a test gives some
// characters a width of their own (a proportional font's wider digits).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace platform {

struct DrawOp {
    enum class Kind { Fill, Text, Line };
    Kind kind = Kind::Fill;
    RECT rect;   // Fill: the rectangle; Text: the cells the text covers
    POINT from;  // Text: the first cell's top-left; Line: the start
    POINT to;    // Line: the end, which is not drawn
    std::string text;
    Rgb colour;
    std::optional<Rgb> background;  // Text: the cells' background, if opaque
    Clip clip;
};

class RecordingSurface : public Surface {
  public:
    explicit RecordingSurface(FontMetrics metrics = default_font_metrics()) : metrics_(metrics) {}

    const std::vector<DrawOp>& ops() const { return ops_; }
    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    void clear() { ops_.clear(); }
    // Device contexts opened on the surface so far, and open now.
    int contexts_opened() const { return contexts_opened_; }
    int open_contexts() const { return open_contexts_; }
    void set_font_metrics(const FontMetrics& metrics) { metrics_ = metrics; }
    // Each of `characters` (single bytes) measures `width` pixels from now on.
    void set_char_width(std::string_view characters, int width) {
        for (char c : characters) char_widths_[static_cast<unsigned char>(c)] = width;
    }

    void begin_drawing() override;
    void end_drawing() override;
    void fill_rect(const RECT& rect, Rgb colour, const Clip& clip) override;
    void text_out(int x, int y, std::string_view text, Rgb colour, std::optional<Rgb> background,
                  const Clip& clip) override;
    void line(int x0, int y0, int x1, int y1, Rgb colour, const Clip& clip) override;
    FontMetrics font_metrics() const override { return metrics_; }
    int text_width(std::string_view text) const override;

  private:
    FontMetrics metrics_;
    std::array<int, 256> char_widths_{};  // 0: the average width
    std::vector<DrawOp> ops_;
    int contexts_opened_ = 0;
    int open_contexts_ = 0;
};

}  // namespace platform

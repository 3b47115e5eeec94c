// "SCROLLBAR" as a QScrollBar.  A Windows scroll bar moves only when the
// program sets its position, so every action the user takes is reported
// (WM_HSCROLL or WM_VSCROLL with its SB_ code) and the bar is put back
// where the core has it.  While the thumb is dragged it follows the mouse,
// as in Windows, and goes back when released unless the program moved it.
// It is drawn as Windows draws a bar (scroll_bar_style.cpp).

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/controls/scroll_bar.h"
#include "platform/input.h"
#include "scroll_bar_style.h"
#include "window_mirror.h"

namespace platform {
namespace {

// The SB_ code of a slider action; -1 for none.
int scroll_code(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            return SB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub:
            return SB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd:
            return SB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub:
            return SB_PAGEUP;
        case QAbstractSlider::SliderToMinimum:
            return SB_TOP;
        case QAbstractSlider::SliderToMaximum:
            return SB_BOTTOM;
        default:
            return -1;  // the thumb's moves come through sliderMoved
    }
}

class Bar : public QScrollBar {
  public:
    Bar(HWND hwnd, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), hwnd_(hwnd) {
        // Drawn, and hit, as Windows lays a bar out.
        setStyle(make_scroll_bar_style(this));
    }

    // Where the core has the thumb.
    void put_back() {
        std::optional<ScrollBarView> state = scroll_bar_view(hwnd_);
        if (!state) return;
        QSignalBlocker quiet(this);
        setRange(state->min, state->max);
        setValue(state->pos);
        setSliderPosition(state->pos);
    }

  protected:
    // A Windows 3.0 scroll bar has no wheel.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool dragging = isSliderDown();
        const int thumb = sliderPosition();
        QScrollBar::mouseReleaseEvent(event);
        // The button is up, whatever the style made of the press.
        if (isSliderDown()) setSliderDown(false);
        if (dragging) scroll_action(hwnd_, SB_THUMBPOSITION, thumb);
        scroll_action(hwnd_, SB_ENDSCROLL, 0);
        put_back();
    }

  private:
    HWND hwnd_;
};

class ScrollBarMirror : public ChildMirror {
  public:
    ScrollBarMirror(HWND hwnd, Bar* bar) : ChildMirror(hwnd, bar), bar_(bar) {
        bar_->setTracking(false);
        bar_->setFocusPolicy(Qt::NoFocus);
        // Emitted after the slider position was moved for the action and
        // before the value is set: the position can still be put back.
        QObject::connect(bar_, &QAbstractSlider::actionTriggered, [this, hwnd](int action) {
            const int code = scroll_code(action);
            if (code < 0) return;
            scroll_action(hwnd, static_cast<UINT>(code), 0);
            bar_->put_back();
        });
        // Without tracking, dragging the thumb moves only the slider
        // position, reported as it goes.
        QObject::connect(bar_, &QAbstractSlider::sliderMoved,
                         [hwnd](int position) { scroll_action(hwnd, SB_THUMBTRACK, position); });
    }

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (std::optional<ScrollBarView> state = scroll_bar_view(hwnd()))
            bar_->setOrientation(state->vertical ? Qt::Vertical : Qt::Horizontal);
        if (!bar_->isSliderDown()) bar_->put_back();
    }

  private:
    Bar* bar_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_scroll_bar_mirror(HWND hwnd, QWidget* parent,
                                                    const MirrorServices&) {
    return std::make_unique<ScrollBarMirror>(hwnd, new Bar(hwnd, parent));
}

}  // namespace platform

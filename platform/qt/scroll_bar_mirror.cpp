// "SCROLLBAR" as a QScrollBar.  A Windows scroll bar moves only when the
// program sets its position, so every action the user takes is reported
// (WM_HSCROLL or WM_VSCROLL with its SB_ code) and the bar is put back
// where the core has it.  While the thumb is dragged it follows the mouse,
// as in Windows, shows back where it began while the pointer is too far
// from the bar (thumb_drag_holds), and goes back when released unless the
// program moved it.  A page area held down pages until the thumb reaches
// the pointer (page_repeat_goes_on), each page once the program has had
// the last.  It is drawn as Windows draws a bar (scroll_bar_style.cpp).

#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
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
        repeat_.setSingleShot(true);
        QObject::connect(&repeat_, &QTimer::timeout, this, [this] { repeat_page(); });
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
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        const ScrollBarPart part =
            event->button() == Qt::LeftButton ? scroll_bar_part_at(parts(), along(at)) : ScrollBarPart::None;
        if (part == ScrollBarPart::PageUp || part == ScrollBarPart::PageDown) {
            // The page areas are the core's to repeat; another button held
            // already makes this press nothing.
            event->accept();
            if (event->buttons() != Qt::LeftButton || paging_ != ScrollBarPart::None) return;
            paging_ = part;
            pointer_ = at;
            scroll_action(hwnd_, page_code(), 0);
            repeat_.start(kScrollFirstRepeatMs);
            return;
        }
        if (part == ScrollBarPart::Thumb) drag_start_ = sliderPosition();
        QScrollBar::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        if (paging_ != ScrollBarPart::None) {
            pointer_ = at;
            return;
        }
        const bool vertical = orientation() == Qt::Vertical;
        if (isSliderDown() && !thumb_drag_holds(vertical ? height() : width(), vertical ? width() : height(),
                                                along(at), vertical ? at.x() : at.y())) {
            // Too far: the thumb shows where the drag began, and the
            // program hears it there (sliderMoved).
            if (sliderPosition() != drag_start_) setSliderPosition(drag_start_);
            return;
        }
        QScrollBar::mouseMoveEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        stop_paging();
        QScrollBar::hideEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (paging_ != ScrollBarPart::None) {
            if (event->button() != Qt::LeftButton) return;
            stop_paging();
            scroll_action(hwnd_, SB_ENDSCROLL, 0);
            put_back();
            return;
        }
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
    // Where the core lays the bar's parts out now.
    ScrollBarParts parts() const {
        const ScrollBarView state = scroll_bar_view(hwnd_).value_or(ScrollBarView{});
        const bool vertical = orientation() == Qt::Vertical;
        return scroll_bar_parts(vertical ? height() : width(), vertical ? width() : height(), state.min,
                                state.max, state.pos);
    }
    int along(QPoint at) const { return orientation() == Qt::Vertical ? at.y() : at.x(); }
    UINT page_code() const { return paging_ == ScrollBarPart::PageUp ? SB_PAGEUP : SB_PAGEDOWN; }

    // One tick of a held page area: another page while the pointer is over
    // it as the thumb stands now, once the program has had the last one.
    void repeat_page() {
        if (paging_ == ScrollBarPart::None) return;
        std::optional<ScrollBarView> state = scroll_bar_view(hwnd_);
        if (!state) return;
        repeat_.start(kScrollRepeatMs);
        if (state->unanswered > 0) return;
        const bool vertical = orientation() == Qt::Vertical;
        const int across = vertical ? pointer_.x() : pointer_.y();
        const bool inside = across >= 0 && across < (vertical ? width() : height());
        if (page_repeat_goes_on(parts(), paging_, along(pointer_), inside)) scroll_action(hwnd_, page_code(), 0);
    }
    void stop_paging() {
        paging_ = ScrollBarPart::None;
        repeat_.stop();
    }

    HWND hwnd_;
    QTimer repeat_;
    ScrollBarPart paging_ = ScrollBarPart::None;  // the page area held down
    QPoint pointer_;                               // the pointer while it is
    int drag_start_ = 0;                           // the thumb's place when its drag began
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

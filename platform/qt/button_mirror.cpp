// "BUTTON" as a QPushButton, QRadioButton or QCheckBox, or a group box
// drawn as Windows draws it.  A click goes to the core, which tells the
// parent.  The check shown is always the core's: Qt never checks a radio
// button or a check box by itself (the program, or the core for automatic
// ones, does).

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/controls/button.h"
#include "core_push_button.h"
#include "platform/input.h"
#include "screen_pixels.h"
#include "window_mirror.h"

namespace platform {
namespace {

// A click on these asks the core and changes nothing shown by itself.
class CoreCheckedRadioButton : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};

class CoreCheckedCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

// Dialog templates give a radio button or a check box room for a small
// mark and its label, as Windows draws them: the mark about three
// quarters of the font's height, the label close beside it.
class SmallMarkStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int mark = std::max(QFontMetrics(QApplication::font()).height() * 3 / 4, 8);
        switch (metric) {
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
                return std::min(mark, QProxyStyle::pixelMetric(metric, option, widget));
            case PM_RadioButtonLabelSpacing:
            case PM_CheckBoxLabelSpacing:
                return std::min(3, QProxyStyle::pixelMetric(metric, option, widget));
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// One for all buttons, owned by the application, which outlives them.
QStyle* small_mark_style() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new SmallMarkStyle;
        style->setParent(qApp);
    }
    return style;
}

class ButtonMirror : public ChildMirror {
  public:
    ButtonMirror(HWND hwnd, QAbstractButton* button) : ChildMirror(hwnd, button), button_(button) {
        QObject::connect(button_, &QAbstractButton::clicked, [hwnd] { click_button(hwnd); });
    }

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & WindowChange::Text) button_->setText(label_text(view.text));
        std::optional<ButtonView> state = button_view(hwnd());
        if (!state) return;
        if (auto* push = qobject_cast<QPushButton*>(button_))
            push->setDefault(state->kind == ButtonKind::DefaultPush);
        else if (button_->isChecked() != state->checked)
            button_->setChecked(state->checked);
    }

  private:
    QAbstractButton* button_;
};

// A group box: a black frame with its title on the top line.  It takes no
// input and lies under the controls it encloses, which are its siblings.
// The frame lies on the screen's pixels, so every edge shows at any scale.
class GroupFrame : public QWidget {
  public:
    using QWidget::QWidget;
    void set_title(const QString& title) {
        title_ = title;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics metrics(font());
        const int line = metrics.height() / 2;
        p.setPen(Qt::black);
        draw_screen_frame(p, *this, QRect(0, line, width(), height() - line), p.pen().color());
        if (title_.isEmpty()) return;
        const QRect text(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title_) + 2,
                         metrics.height());
        p.fillRect(text, Qt::white);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, title_);
    }

  private:
    QString title_;
};

class GroupBoxMirror : public ChildMirror {
  public:
    GroupBoxMirror(HWND hwnd, GroupFrame* frame) : ChildMirror(hwnd, frame), frame_(frame) {}

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & WindowChange::Text) frame_->set_title(static_text(view.text));
        if (what & (WindowChange::Geometry | WindowChange::Visibility)) frame_->lower();
    }

  private:
    GroupFrame* frame_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_button_mirror(HWND hwnd, QWidget* parent, const MirrorServices&) {
    const ButtonKind kind = button_view(hwnd).value_or(ButtonView{}).kind;
    switch (kind) {
        case ButtonKind::Radio:
        case ButtonKind::AutoRadio: {
            auto* radio = new CoreCheckedRadioButton(parent);
            radio->setAutoExclusive(false);
            radio->setStyle(small_mark_style());
            return std::make_unique<ButtonMirror>(hwnd, radio);
        }
        case ButtonKind::CheckBox:
        case ButtonKind::AutoCheckBox: {
            auto* box = new CoreCheckedCheckBox(parent);
            box->setStyle(small_mark_style());
            return std::make_unique<ButtonMirror>(hwnd, box);
        }
        case ButtonKind::GroupBox: {
            auto* frame = new GroupFrame(parent);
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            return std::make_unique<GroupBoxMirror>(hwnd, frame);
        }
        case ButtonKind::Push:
        case ButtonKind::DefaultPush:
            break;
    }
    auto* button = new CorePushButton(parent);
    button->setAutoDefault(false);
    return std::make_unique<ButtonMirror>(hwnd, button);
}

}  // namespace platform

// "STATIC" as a QLabel: the lines the core laid out for the control's
// width, plain text, top-aligned, on the window's white; Qt wraps nothing
// itself.  A path the core marks to give up its front shows elided there
// when it does not fit, measured again at every resize; the window keeps
// the whole text.  An SS_ICON static shows its icon's picture instead.

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QStringList>

#include "platform/controls/static_text.h"
#include "platform/window_view.h"
#include "screen_pixels.h"
#include "window_mirror.h"

namespace platform {
namespace {

class StaticLabel : public QLabel {
  public:
    using QLabel::QLabel;

    // An icon's picture instead of text, at the control's top left, at its
    // own size: at a scale its pixels are repeated to the screen's, never
    // blended, so it stays as sharp as it was drawn.
    void show_icon(const QImage& picture) {
        picture_ = picture;
        shown_ = QImage();
        setPixmap(QPixmap());
        update();
    }

    void show_text(const QString& text, TextOverflow overflow) {
        whole_ = text;
        overflow_ = overflow;
        fit();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (picture_.isNull()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        draw_icon_picture(painter, *this, picture_, shown_);
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) fit();
    }

  private:
    // One line only: a text of several lines shows as it is.
    void fit() {
        QString shown = whole_;
        if (overflow_ == TextOverflow::ElideFront && !whole_.contains(u'\n'))
            shown = fontMetrics().elidedText(whole_, Qt::ElideLeft, contentsRect().width());
        if (text() != shown) setText(shown);
        setToolTip(shown == whole_ ? QString() : whole_);
    }

    QString whole_;
    TextOverflow overflow_ = TextOverflow::Clip;
    QImage picture_;  // an icon's, at its own size
    QImage shown_;    // the picture at the screen's scale
};

class StaticMirror : public ChildMirror {
  public:
    StaticMirror(HWND hwnd, StaticLabel* label) : ChildMirror(hwnd, label), label_(label) {}

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        const StaticView state = static_view(hwnd()).value_or(StaticView{});
        if (state.icon) {
            if (what & WindowChange::Text) {
                const char* const* picture = icon_picture(state.icon);
                label_->show_icon(picture ? QImage(picture) : QImage());
            }
            label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return;
        }
        // The lines follow the width as well as the text.
        if (what & (WindowChange::Text | WindowChange::Geometry)) {
            QStringList lines;
            for (const std::string& line : state.lines) lines << QString::fromUtf8(line.c_str());
            label_->show_text(lines.join(u'\n'), state.overflow);
        }
        Qt::Alignment align = Qt::AlignLeft;
        if (state.align == TextAlign::Center) align = Qt::AlignHCenter;
        if (state.align == TextAlign::Right) align = Qt::AlignRight;
        label_->setAlignment(align | Qt::AlignTop);
    }

  private:
    StaticLabel* label_;
};

}  // namespace

QString static_text(const std::string& text, bool mnemonics) {
    return QString::fromUtf8(shown_static_text(text, mnemonics).c_str());
}

std::unique_ptr<ChildMirror> make_static_mirror(HWND hwnd, QWidget* parent, const MirrorServices&) {
    auto* label = new StaticLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return std::make_unique<StaticMirror>(hwnd, label);
}

}  // namespace platform

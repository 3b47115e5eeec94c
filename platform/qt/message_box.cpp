// A message box drawn as the core lays it out (message_box_geometry): a
// white client area in a frame drawn as the core's layout says
// (drawn_frame.h), the icon's picture, the text's lines, and the buttons
// with the core's labels in a row, the one with the focus (else the
// default one) in Windows' dark default frame.  Nothing here lays out or
// wraps by itself.
// Every key that answers a box (Enter, Escape), that moves its focus (Tab,
// Shift+Tab) and the close button are put to the core's layout; Qt's own
// default and escape handling never act.

#include "message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <optional>

#include "dialog_mirror.h"
#include "core_push_button.h"
#include "drawn_frame.h"
#include "screen_pixels.h"
#include "win16/user.h"

namespace platform {
namespace {

QRect to_qrect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The program's own colours, whatever the desktop's palette: black on the
// window's white.
void paint_black_on_white(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A push button of the core's that, while it carries the default frame,
// shows it as Windows does: a dark frame two pixels wide round the button.
class BoxButton : public CorePushButton {
  public:
    using CorePushButton::CorePushButton;

    void set_framed(bool framed) {
        if (framed == framed_) return;
        framed_ = framed;
        setDefault(framed);
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!framed_) return;
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }

  private:
    bool framed_ = false;
};

// The icon's picture at its own size; at a scale its pixels are repeated
// to the screen's, never blended.
class IconView : public QWidget {
  public:
    IconView(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        draw_icon_picture(painter, *this, picture_, shown_);
    }

  private:
    QImage picture_;
    QImage shown_;
};

// The text's lines as the core broke them, one font height apart, each
// aligned as the core says; "&" shows as it is.  A label still, so a
// screen reader reads the text.
class LinesLabel : public QLabel {
  public:
    LinesLabel(const std::vector<std::string>& lines, TextAlign align, QWidget* parent)
        : QLabel(parent), align_(align) {
        QStringList shown;
        for (const std::string& line : lines) shown << QString::fromUtf8(line.c_str());
        lines_ = shown;
        setTextFormat(Qt::PlainText);
        setText(shown.join(u'\n'));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        Qt::Alignment align = Qt::AlignLeft;
        if (align_ == TextAlign::Center) align = Qt::AlignHCenter;
        if (align_ == TextAlign::Right) align = Qt::AlignRight;
        const int height = fontMetrics().height();
        for (int i = 0; i < lines_.size(); ++i)
            painter.drawText(QRect(0, i * height, width(), height), align | Qt::AlignTop, lines_[i]);
    }

  private:
    QStringList lines_;
    TextAlign align_;
};

// The screen the box opens on: its owner's, else the primary one.
QScreen* screen_for(QWidget* owner) {
    if (owner && owner->screen()) return owner->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(const MessageBoxRequest& request, MessageBoxMetrics metrics,
                                   QWidget* owner)
    : QDialog(owner), layout_(message_box_layout(request.flags)), text_(QString::fromUtf8(request.text.c_str())) {
    setWindowTitle(QString::fromUtf8(request.caption.c_str()));
    // Modal to its owner's window, as a Windows 3.0 box is: the core
    // disables the owner meanwhile; a box without an owner blocks nothing.
    setWindowModality(Qt::WindowModal);
    // A caption and a system menu only, drawn here: a window manager's
    // frame would add minimise and maximise buttons.
    draw_frame(this, layout_.frame);

    QScreen* screen = screen_for(owner);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    metrics.screen_width = area.width();
    geometry_ = message_box_geometry(layout_, request.flags, request.text, metrics);

    auto* client = new QWidget(this);
    paint_black_on_white(client);
    const QMargins margins = contentsMargins();
    client->setGeometry(margins.left(), margins.top(), geometry_.client.width, geometry_.client.height);
    setFixedSize(geometry_.client.width + margins.left() + margins.right(),
                 geometry_.client.height + margins.top() + margins.bottom());

    if (const char* const* picture = message_box_icon_picture(geometry_.icon)) {
        auto* icon = new IconView(QImage(picture), client);
        icon->setGeometry(to_qrect(geometry_.icon_place));
    }
    label_ = new LinesLabel(geometry_.lines, geometry_.align, client);
    paint_black_on_white(label_);
    label_->setGeometry(to_qrect(geometry_.text));

    for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
        const int id = layout_.buttons[i];
        auto* button = new BoxButton(QString::fromUtf8(layout_.labels.at(i).c_str()), client);
        button->setAutoDefault(false);
        button->setGeometry(to_qrect(geometry_.buttons.at(i)));
        ids_.push_back({button, id});
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id] { answer(id); });
    }
    // The focus starts on the default button, and the frame goes where the
    // focus goes.
    button(layout_.default_button())->setFocus(Qt::OtherFocusReason);
    frame_focused();
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { frame_focused(); });

    // Centred on the screen, whoever owns it and wherever the owner is.
    const POINT at = message_box_place(RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                                       Size{width(), height()});
    move(at.x, at.y);
    qApp->installEventFilter(this);
}

MessageBoxWindow::~MessageBoxWindow() {
    // QDialog's destructor hides the window, which moves the focus, after
    // the buttons' table is gone.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
}

QPushButton* MessageBoxWindow::button(int id) const {
    for (const ButtonId& b : ids_)
        if (b.id == id) return b.button;
    return nullptr;
}

std::vector<QPushButton*> MessageBoxWindow::buttons() const {
    std::vector<QPushButton*> shown;
    for (const ButtonId& b : ids_) shown.push_back(b.button);
    return shown;
}

int MessageBoxWindow::id_of(const QPushButton* button) const {
    for (const ButtonId& b : ids_)
        if (b.button == button) return b.id;
    return 0;
}

int MessageBoxWindow::focused_button() const {
    // The box's own focus child, which it keeps while another window is active.
    return id_of(qobject_cast<const QPushButton*>(focusWidget()));
}

int MessageBoxWindow::framed_button() const {
    return layout_.framed_button(focused_button());
}

void MessageBoxWindow::frame_focused() {
    const int framed = framed_button();
    for (const ButtonId& b : ids_)
        if (b.button) static_cast<BoxButton*>(b.button.data())->set_framed(b.id == framed);
}

// Before the focus widget (a button that would click itself on Enter) and
// before QDialog's own Escape.
bool MessageBoxWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    std::optional<DialogKey> key = dialog_key(*static_cast<QKeyEvent*>(event));
    if (!key) return false;
    event->accept();
    if (!press) return true;
    if (*key == DialogKey::Tab || *key == DialogKey::ShiftTab) {
        if (QPushButton* next = button(layout_.focus_after(*key, focused_button())))
            next->setFocus(*key == DialogKey::Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    answer(layout_.answer_to(*key, focused_button()));
    return true;
}

void MessageBoxWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    answer(layout_.escape_answer);
}

void MessageBoxWindow::answer(int id) {
    if (!id || answer_) return;
    answer_ = id;
    hide();
}

int run_message_box(const MessageBoxRequest& request, const MessageBoxMetrics& metrics, QWidget* owner,
                    const std::function<void()>& serve) {
    MessageBoxWindow box(request, metrics, owner);
    box.show();
    while (!box.answer() && !quit_pending()) serve();
    // The window the box was over takes the keyboard back, as in Windows
    // when a box closes: without a window manager nothing else gives it.
    if (owner && owner->isVisible()) owner->window()->activateWindow();
    if (box.answer()) return box.answer();
    return message_box_layout(request.flags).quit_answer();
}

}  // namespace platform

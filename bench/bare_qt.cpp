// A bare Qt Widgets program for the start-up benchmark: one maximised
// window that paints itself white; with --text it also writes a word in
// that paint and shows a push button, so the fonts are loaded before the
// first paint is over, as in any program that shows text; --menu adds a
// menu bar of four menus to that, as a document program shows.  --bare is
// the barest program of that kind: the window, the menu bar and a painted
// client area, nothing else.  With CORVANE_REPORT_FIRST_PAINT set it writes
// the wall clock time of its first paint and of every paint to standard
// error, as the Qt host does for Corvane, so both are timed the same way.

#include <QApplication>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Window : public QWidget {
  public:
    explicit Window(bool text) : text_(text) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        if (text_) painter.drawText(10, 20, "Bare Qt");
        if (!std::getenv("CORVANE_REPORT_FIRST_PAINT")) return;
        using namespace std::chrono;
        const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
        if (!reported_) std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(ns));
        reported_ = true;
        std::fprintf(stderr, "paint %lld\n", static_cast<long long>(ns));
        std::fflush(stderr);
    }

  private:
    bool text_ = false;
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto option = [&](const char* name) { return argc > 1 && std::strcmp(argv[1], name) == 0; };
    const bool bare = option("--bare");
    const bool menu = bare || option("--menu");
    const bool text = !bare && (menu || option("--text"));
    Window window(text);
    if (menu) {
        auto* bar = new QMenuBar(&window);
        for (const char* title : {"&File", "&Edit", "&Settings", "&Help"})
            bar->addMenu(title)->addAction("Open...");
        bar->adjustSize();
    }
    if (text) {
        auto* button = new QPushButton("Play", &window);
        button->setGeometry(200, 100, 100, 70);
    }
    window.setWindowTitle("Bare Qt");
    window.showMaximized();
    return app.exec();
}

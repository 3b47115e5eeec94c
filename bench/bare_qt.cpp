// A bare Qt Widgets program for the start-up benchmark: one maximised
// window that paints itself white; with --text it also shows a push button
// with a label, so the fonts are loaded as in any program that shows text.  With
// CORVANE_REPORT_FIRST_PAINT set it writes the wall clock time of its first paint to standard
// error, as the Qt host does for Corvane, so both are timed the same way.

#include <QApplication>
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
  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(event->rect(), Qt::white);
        if (reported_ || !std::getenv("CORVANE_REPORT_FIRST_PAINT")) return;
        reported_ = true;
        using namespace std::chrono;
        const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
        std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(ns));
        std::fflush(stderr);
    }

  private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* button = new QPushButton("Play", &window);
        button->setGeometry(200, 100, 100, 70);
    }
    window.setWindowTitle("Bare Qt");
    window.showMaximized();
    return app.exec();
}

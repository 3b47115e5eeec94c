// The client area to a screen reader: its controls, then the lines of
// text the core read off its drawing (platform/screen_text.h), each a
// static text without an object of its own, like a table's cell.

#include "screen_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>

#include "client_area.h"
#include "control_accessible.h"

namespace platform {
namespace {

// One line of a client area's text.  It reads the area's current lines,
// so a line that went away is no longer valid.
class LineAccessible : public QAccessibleInterface {
  public:
    LineAccessible(ClientArea* area, int index) : area_(area), index_(index) {}

    // The guarded pointer turns null when the area is destroyed, so it is tested before the lines
    // are counted. A reader may still hold this interface after either has gone.
    bool isValid() const override {
        return area_ && index_ < static_cast<int>(area_->screen_lines().size());
    }
    QObject* object() const override { return nullptr; }
    // There is no object to find the window from, so the area's top-level window gives its handle,
    // which is null while it has no native window.
    QWindow* window() const override {
        return area_ && area_->window() ? area_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return area_ ? QAccessible::queryAccessibleInterface(area_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    // The validity test comes first because line() indexes without a check of its own.
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        return QString::fromUtf8(line().text.c_str());
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The line's rectangle is in the area's coordinates and excludes its right and bottom: left 10
    // and right 50 make a width of 40, placed on the screen by mapToGlobal.
    QRect rect() const override {
        if (!isValid()) return {};
        const RECT& r = line().rect;
        const QPoint origin = area_->mapToGlobal(QPoint(r.left, r.top));
        return QRect(origin, QSize(r.right - r.left, r.bottom - r.top));
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !isValid() || !area_->isVisible();
        return s;
    }

  private:
    // Call only while isValid() holds.
    const ScreenLine& line() const { return area_->screen_lines()[static_cast<std::size_t>(index_)]; }

    QPointer<ClientArea> area_;
    int index_;
};

// The area with its controls first, then its lines.
class AreaAccessible : public QAccessibleWidget {
  public:
    explicit AreaAccessible(ClientArea* area) : QAccessibleWidget(area, QAccessible::Client) {}
    // Registering a line gave it to Qt's accessibility cache, so it is deleted through its id,
    // which also takes it out of the cache.
    ~AreaAccessible() override {
        for (QAccessibleInterface* line : lines_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(line));
    }

    int childCount() const override { return QAccessibleWidget::childCount() + line_count(); }
    QAccessibleInterface* child(int index) const override {
        const int controls = QAccessibleWidget::childCount();
        if (index < controls) return QAccessibleWidget::child(index);
        const int line = index - controls;
        if (line >= line_count()) return nullptr;
        // Every line up to the one asked for is made, so that an interface's place in lines_ is
        // also the index it reads.
        while (static_cast<int>(lines_.size()) <= line) {
            auto* made = new LineAccessible(area(), static_cast<int>(lines_.size()));
            QAccessible::registerAccessibleInterface(made);
            lines_.push_back(made);
        }
        return lines_[static_cast<std::size_t>(line)];
    }
    // An interface kept from a time with more lines is found here but answers -1, in step with its
    // isValid().
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i] == child)
                return static_cast<int>(i) < line_count()
                           ? QAccessibleWidget::childCount() + static_cast<int>(i)
                           : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

  private:
    ClientArea* area() const { return static_cast<ClientArea*>(widget()); }
    int line_count() const { return static_cast<int>(area()->screen_lines().size()); }

    mutable std::vector<QAccessibleInterface*> lines_;  // made as asked for, kept for their ids
};

// Null for any other object leaves it to Qt's other factories.
QAccessibleInterface* area_accessible(const QString&, QObject* object) {
    if (auto* area = dynamic_cast<ClientArea*>(object)) return new AreaAccessible(area);
    return nullptr;
}

}  // namespace

void install_screen_reader_support() {
    // The static's initializer runs once, so a repeated call does not install the factory again.
    static const bool installed = (QAccessible::installFactory(area_accessible), true);
    (void)installed;
    install_control_accessibility();
}

// Takes the core's current lines and tells a listening screen reader what differs from the last
// reading.
void ClientArea::read_screen_text() {
    std::vector<ScreenLine> lines = platform::screen_lines(hwnd_);
    const std::size_t before = lines_.size();
    std::vector<std::size_t> renamed;
    // Only indices present in both readings are compared; lines added or dropped are announced by
    // the reorder event instead.
    for (std::size_t i = 0; i < std::min(before, lines.size()); ++i)
        if (lines[i].text != lines_[i].text) renamed.push_back(i);
    // Stored before any event goes out, since a reader may ask for the lines while handling one,
    // and stored even with no reader active, so the next comparison starts from the latest text.
    lines_ = std::move(lines);
    if (!QAccessible::isActive()) return;
    if (before != lines_.size()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
    if (!self) return;
    const int controls = self->childCount() - static_cast<int>(lines_.size());
    for (std::size_t i : renamed) {
        if (QAccessibleInterface* line = self->child(controls + static_cast<int>(i))) {
            QAccessibleEvent changed(line, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
}

}  // namespace platform

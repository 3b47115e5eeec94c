// The system colours as Qt's palette.  The application's own palette is
// set for every role and every group, so a theme plugin's palette (a dark
// GTK theme through Qt's gtk3 theme, a qt6ct colour scheme) fills in
// nothing: Qt resolves an application palette against the theme's only
// for the roles left unset, and qt6ct leaves an application that set its
// palette alone.

#include "system_palette.h"

#include <QApplication>
#include <QColor>

#include "win16/gdi.h"
#include "win16/user.h"

namespace platform {
namespace {

QColor system_colour(int index) {
    const COLORREF colour = GetSysColor(index);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

QPalette system_palette() {
    // Windows 3.0 has no colour of its own for a button's lit edge: white.
    const QColor lit_edge(255, 255, 255);
    QPalette palette;
    const struct {
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {
        {QPalette::Window, system_colour(COLOR_WINDOW)},
        {QPalette::WindowText, system_colour(COLOR_WINDOWTEXT)},
        {QPalette::Base, system_colour(COLOR_WINDOW)},
        {QPalette::AlternateBase, system_colour(COLOR_WINDOW)},
        {QPalette::ToolTipBase, system_colour(COLOR_WINDOW)},
        {QPalette::ToolTipText, system_colour(COLOR_WINDOWTEXT)},
        {QPalette::PlaceholderText, system_colour(COLOR_GRAYTEXT)},
        {QPalette::Text, system_colour(COLOR_WINDOWTEXT)},
        {QPalette::Button, system_colour(COLOR_BTNFACE)},
        {QPalette::ButtonText, system_colour(COLOR_BTNTEXT)},
        {QPalette::BrightText, system_colour(COLOR_HIGHLIGHTTEXT)},
        {QPalette::Light, lit_edge},
        {QPalette::Midlight, system_colour(COLOR_BTNFACE)},
        {QPalette::Mid, system_colour(COLOR_BTNSHADOW)},
        {QPalette::Dark, system_colour(COLOR_BTNSHADOW)},
        {QPalette::Shadow, system_colour(COLOR_WINDOWFRAME)},
        {QPalette::Highlight, system_colour(COLOR_HIGHLIGHT)},
        {QPalette::HighlightedText, system_colour(COLOR_HIGHLIGHTTEXT)},
        {QPalette::Link, system_colour(COLOR_HIGHLIGHT)},
        {QPalette::LinkVisited, system_colour(COLOR_HIGHLIGHT)},
    };
    for (const auto& [role, colour] : roles) palette.setColor(role, colour);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, system_colour(COLOR_GRAYTEXT));
    return palette;
}

void use_system_colours() {
    QApplication::setPalette(system_palette());
}

}  // namespace platform

#pragma once

#include <QChar>
#include <QIcon>
#include <QString>
#include <QWidget>

// What the frameless page windows' title bars share: the smallest size at
// 96 DPI, the title band's height and the buttons' glyphs.
namespace PageWindowTitleBar {

constexpr int kMinimumWidth = 888;
constexpr int kMinimumHeight = 618;
constexpr int kTitleBandHeight = 73;
inline QString closeGlyph() { return QString(QChar(0xE62C)); }
inline QString minGlyph() { return QString(QChar(0xE62A)); }
inline QString maxGlyph() { return QString(QChar(0xE62B)); }
inline QString restoreGlyph() { return QString(QChar(0xE635)); }

// The window kind both page windows take: a frameless dialog with a
// minimise entry, deleted on close, tracking the pointer for its edges.
inline void applyWindowKind(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint);
    window->setAttribute(Qt::WA_MouseTracking);
    window->setWindowIcon(
        QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
}

} // namespace PageWindowTitleBar

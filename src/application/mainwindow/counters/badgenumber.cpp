/*
 * Turns an unread count into a badge's text and size: 7 gives a width of 20, 42 gives 24, and 100
 * gives the glyph at 20.
 */
#include "badgenumber.h"

BadgeNumber::Look BadgeNumber::forCount(int count)
{
    Look look;
    if (count <= 0)
        return look;
    look.shown = true;
    if (count >= 100) {
        look.text = QString(QChar(kManyGlyph));
        look.glyph = true;
        look.size = QSize(20, 16);
    } else {
        look.text = QString::number(count);
        look.size = QSize(count < 10 ? 20 : 24, 16);
    }
    return look;
}

/*
 * Gives the corner popups a common frame, a common place on the screen and common handling of
 * text. The functions keep no state, so a popup calls setUp once while it is built, and the others
 * whenever its content changes. elideName builds on elideRight.
 */
#include "cornerpopupframe.h"

#include "cbaseformex.h"
#include "ciconbuttonex.h"
#include "cmacminmaxbutton.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

namespace {

// No line of a popup holds more characters than this.
const int kFrameLongestLine = 4096;

} // namespace

void CornerPopupFrame::setUp(QWidget *window, CBaseFormEx *background, CIconButtonEx *closeButton,
                             CMacMinMaxButton *titleButtons, int titleHeight,
                             const QString &closeToolTip)
{
    window->setAttribute(Qt::WA_TranslucentBackground);
    closeButton->setIconText(QString(QChar(0xE62C)), 12, 3);
    closeButton->setToolTip(closeToolTip);
    titleButtons->hide();
    background->setTitleHeight(titleHeight);
    background->setSemiTransparent(true);
}

void CornerPopupFrame::placeAtCorner(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out the task bar. With 1920 x 1040 at the origin, bottomRight() is
    // (1919, 1039), so a 400 x 200 window moves to (1519, 839). The window must have its final
    // size by now.
    const QPoint corner = screen->availableGeometry().bottomRight();
    window->move(corner.x() - window->width(), corner.y() - window->height());
}

QString CornerPopupFrame::plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString CornerPopupFrame::elideName(const QString &name, const QFont &font, int width)
{
    const QString elided = elideRight(name, font, width);
    if (elided == name)
        return elided;
    // Finds a bracket that the cut left open; a closing bracket clears the mark. The index also
    // fits `name`, since the elided text is a prefix of it plus the ellipsis.
    int open = -1;
    for (int i = 0; i < elided.size(); ++i) {
        const QChar c = elided.at(i);
        if (c == QChar(0xFF08) || c == QLatin1Char('(') || c == QLatin1Char('['))
            open = i;
        else if (c == QChar(0xFF09) || c == QLatin1Char(')') || c == QLatin1Char(']'))
            open = -1;
    }
    // Zero means the name itself starts with the bracket; dropping that part would leave nothing
    // but the ellipsis.
    if (open <= 0)
        return elided;
    return name.left(open).trimmed() + QChar(0x2026);
}

QString CornerPopupFrame::elideRight(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (text.size() <= kFrameLongestLine)
        return metrics.elidedText(text, Qt::ElideRight, width);
    // The added ellipsis keeps the cut visible even where the first 4096 characters would fit the
    // width.
    return metrics.elidedText(text.left(kFrameLongestLine) + QChar(0x2026), Qt::ElideRight, width);
}

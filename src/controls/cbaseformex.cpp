/*
 * Paints a dialog's backing panel: two shadow rings, a filled body, a title band with a line under
 * it and, unless switched off, a picture below the line. The setters only store values and request
 * no repaint, so a change shows at the next paint.
 */
#include "cbaseformex.h"

#include "core/commonfun.h"
#include "records/account/sysuidata.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace {

const int kDefaultPictureOpacity = 230;

} // namespace

CBaseFormEx::CBaseFormEx(QWidget *parent)
    : QWidget(parent)
    , m_backgroundColour(CommonFun::getCurrentSkin().color10)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CBaseFormEx"));
    resize(400, 300);
    QMetaObject::connectSlotsByName(this);
}

void CBaseFormEx::setTitleHeight(int px)
{
    m_titleHeight = CommonFun::scaleByDpi(px);
}

void CBaseFormEx::setSkinData(const SysUIData &skin)
{
    m_backgroundColour = skin.color10;
}

void CBaseFormEx::setNoBackgroundPicture(bool noPicture)
{
    m_noBackgroundPicture = noPicture;
}

void CBaseFormEx::setSemiTransparent(bool semiTransparent)
{
    m_semiTransparent = semiTransparent;
}

void CBaseFormEx::paintEvent(QPaintEvent *)
{
    // 230 of 255 makes the picture about 90 percent opaque.
    if (m_semiTransparent)
        m_pictureOpacity = kDefaultPictureOpacity;

    const int w = width();
    const int h = height();
    QPainter painter(this);

    // Two rings, the inner one darker; their alpha grows with the DPI factor.
    painter.setBrush(Qt::NoBrush);
    const int radius = CommonFun::scaleByDpi(1);
    for (int round = 0; round < 2; ++round) {
        QColor black(Qt::black);
        // With a scale factor of 1 the inner ring gets alpha 50 and the outer one 50 - 30 = 20.
        // The bound keeps large factors within the valid range.
        black.setAlpha(qBound(0, int(CommonFun::scaleByDpi(50) - qSqrt(round) * 30), 255));
        painter.setPen(QPen(black, 1));
        painter.drawRoundedRect(QRect(QPoint(1 - round, 1 - round), QPoint(w - 3 + round, h - 3 + round)),
                                radius, radius);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(m_backgroundColour));
    painter.drawRoundedRect(QRect(QPoint(2, 2), QPoint(w - 3, h - 3)), 2, 2);

    // The title band is all but invisible: it only marks the area.
    const QColor faintWhite(255, 255, 255, 1);
    const QPen faintPen(faintWhite);
    painter.setPen(faintPen);
    painter.setBrush(faintWhite);
    painter.drawRoundedRect(QRect(2, 2, w - 5, m_titleHeight - 2), 3, 3);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(224, 224, 224), 1));
    painter.setBrush(Qt::NoBrush);
    // The line is measured from the band's height, already scaled by setTitleHeight: a height of
    // 100 puts it at y = 102.
    painter.drawLine(QPoint(2, m_titleHeight + 2),
                     QPoint(w - 2 - CommonFun::scaleByDpi(1), m_titleHeight + 2));

    if (m_noBackgroundPicture)
        return;
    // A missing picture gives an empty texture, which draws nothing.
    const QPixmap picture(QCoreApplication::applicationDirPath()
                          + QStringLiteral("/Resources/images/CommonCtrls/bg_main.png"));
    if (picture.isNull())
        return;
    painter.setOpacity(m_pictureOpacity / 255.0);
    // A picture brush tiles from the widget's corner, not from the rectangle's.
    painter.setBrush(QBrush(picture));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(faintPen);
    // Starts just below the line and ends with the body: with a height of 158 and a band of 100 it
    // begins at 103, is 53 high and stops at 155.
    painter.drawRoundedRect(QRect(2, m_titleHeight + 3, w - 5, h - 5 - m_titleHeight), 3, 3);
}

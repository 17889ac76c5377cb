/*
 * Paints a two-part bar from a share and a pair of colours. setState and setBorder store what they
 * are given and repaint only on a change; paintEvent works out the geometry anew from the current
 * size, so resizing needs no extra state.
 */
#include "options/prowidget.h"

#include "shared/voteskin.h"

#include <QPainter>

#include <cmath>

ProWidget::ProWidget(QWidget *parent)
    : QWidget(parent)
{
    repaint();
}

void ProWidget::setState(int state, float ratio)
{
    const float clamped = std::isnan(ratio) ? 0.0f : std::min(1.0f, std::max(0.0f, ratio));
    const bool green = state == 1 || state == 4;
    const QString track = green ? QStringLiteral("#ecfaeb") : QStringLiteral("#f4f4f4");
    // The rows re-apply their state often; an unchanged bar is not painted again.
    if (clamped == m_fRatio && track == m_strTrackColor)
        return;
    m_fRatio = clamped;
    m_strTrackColor = track;
    m_strFillColor = green ? QStringLiteral("#a5e6ae") : QStringLiteral("#dddddd");
    repaint();
}

void ProWidget::setBorder(bool on)
{
    if (on == m_bBorder)
        return;
    m_bBorder = on;
    repaint();
}

void ProWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    QColor fill;
    fill.setNamedColor(m_strFillColor);
    QColor track;
    track.setNamedColor(m_strTrackColor);
    if (m_bBorder) {
        QColor frame;
        frame.setNamedColor(VoteSkin::current().buttonColour);
        painter.setPen(QPen(frame, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // A 1-pixel pen draws the far lines at x + width and y + height, so h - 1 puts the lower
        // line on the last row.
        painter.drawRect(0, 0, w - 2, h - 1);
        painter.setPen(Qt::NoPen);
        // The inside is w - 3 wide: with w 103 and share 0.5 the fill covers columns 1 to 50, the
        // track 51 to 100, and the frame's right line stands at 101.
        const float filled = float(w - 3) * m_fRatio;
        painter.setBrush(QBrush(fill, Qt::SolidPattern));
        painter.drawRect(1, 1, int(filled), h - 2);
        painter.setBrush(QBrush(track, Qt::SolidPattern));
        painter.drawRect(int(filled + 1), 1, int(float(w) - filled - 3), h - 2);
    } else {
        painter.setPen(Qt::NoPen);
        const float filled = float(w) * m_fRatio;
        painter.setBrush(fill);
        painter.drawRect(0, 0, int(filled), h);
        painter.setBrush(track);
        painter.drawRect(int(filled), 0, int(float(w) - filled), h);
    }
}

#pragma once

#include <QLabel>
#include <QPixmap>

// A person's head picture drawn as a circle, optionally inside a decorative
// frame and under a level badge. Mode 1 draws a 40-pixel head on a
// translucent ring.
class VcardHeadLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VcardHeadLabel(QWidget *parent = nullptr);

    // A missing or unreadable file shows the default head; a file whose
    // suffix lies is read through a copy under the right suffix.
    void setHeadImage(const QString &path);
    // An empty path keeps the thin border and the ring.
    void setHeadFrame(const QString &path);
    void setLevel(int level);
    void setDisplayMode(int mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_head;
    QPixmap m_frame;
    QPixmap m_levelPicture;
    int m_displayMode = 0;
    int m_border;
    QString m_headPath;
    bool m_ring = true;
    bool m_hasFrame = false;
    bool m_hasLevel = false;
    int m_level = 0;
};

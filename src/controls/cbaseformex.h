#pragma once

#include <QWidget>

class SysUIData;

// The painted outline of a frameless dialog or tool window: shadow ring, body
// in the skin's background colour, title band, separator and the textured
// background picture. It fills its window and lies under the window's content;
// flags, translucency and dragging stay with the window.
class CBaseFormEx : public QWidget
{
    Q_OBJECT

public:
    explicit CBaseFormEx(QWidget *parent = nullptr);

    // Takes effect at the next paint.
    void setTitleHeight(int px);
    void setSkinData(const SysUIData &skin);
    void setNoBackgroundPicture(bool noPicture);
    void setSemiTransparent(bool semiTransparent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_titleHeight = 0;
    int m_pictureOpacity = 230;
    bool m_semiTransparent = false;
    bool m_noBackgroundPicture = false;
    QString m_backgroundColour;
};

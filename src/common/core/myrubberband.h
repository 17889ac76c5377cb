#pragma once

#include <QRubberBand>

class QPainter;

// The outline frameless windows show while a border is dragged: four bars of
// a checked pattern, five pixels wide, and a transparent inside.
class MyRubberBand : public QRubberBand
{
    Q_OBJECT

public:
    // Always a rectangle band, whatever the shape asked for.
    MyRubberBand(QRubberBand::Shape shape, QWidget *parent);
    ~MyRubberBand() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPainter *m_painter = nullptr; // set only while a paint event runs
};

#pragma once

#include <QObject>

// A signal and the slot that raises it; nothing in the program makes one.
class FavoriteWidgetTest : public QObject
{
    Q_OBJECT

public:
    explicit FavoriteWidgetTest(QObject *parent = nullptr);

signals:
    void signal_test();

public slots:
    void slot_test();
};

/*
 * Turns a slot call into a signal that carries no data.
 */
#include "feed/favoritewidgettest.h"

FavoriteWidgetTest::FavoriteWidgetTest(QObject *parent)
    : QObject(parent)
{
}

void FavoriteWidgetTest::slot_test()
{
    emit signal_test();
}

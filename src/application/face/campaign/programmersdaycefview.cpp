#include "programmersdaycefview.h"

#include <QMetaObject>

ProgrammersDayCefView::ProgrammersDayCefView(QWidget *parent)
    : QCommCefView(parent)
{ }

ProgrammersDayCefView::~ProgrammersDayCefView() = default;

void ProgrammersDayCefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                                 const QVariantList &arguments)
{
    Q_UNUSED(browserId);
    Q_UNUSED(frameId);
    Q_UNUSED(arguments);
    // Only these two names: a page must not reach any other slot of the window.
    if (method != QLatin1String("startFaceCompare")
        && method != QLatin1String("callbackToMoblieMethod"))
        return;
    QMetaObject::invokeMethod(window(), method.toLatin1().constData(), Qt::DirectConnection);
}

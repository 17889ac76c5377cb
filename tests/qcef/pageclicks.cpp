/*
 * Clicks page elements by asking a script for the element's centre and sending the mouse event to
 * the web view's focus proxy, the widget that takes the page's input.
 */
#include "pageclicks.h"

#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefview.h"
#include "webpagewait.h"

#include <QTest>
#include <QWebEngineView>

QWidget *PageClicks::inputOf(QCefView *view)
{
    auto *widget = view->findChild<QWebEngineView *>();
    return widget ? widget->focusProxy() : nullptr;
}

QPoint PageClicks::centreOf(QCefView *view, const QString &elementId)
{
    auto *handler = view->findChild<QCefViewBrowserHandler *>();
    QWebEnginePage *page = handler ? handler->MainBrowser() : nullptr;
    QVariant value;
    if (!page
        || !WebPageWait::runScript(
            page,
            QStringLiteral("(function(){var e=document.getElementById('%1');"
                           "if(!e)return null;var r=e.getBoundingClientRect();"
                           "return [Math.round(r.left+r.width/2),"
                           "Math.round(r.top+r.height/2)];})()")
                .arg(elementId),
            &value))
        return { -1, -1 };
    // A missing element makes the script return null, which converts to an empty list and so fails
    // the size check.
    const QVariantList point = value.toList();
    if (point.size() != 2)
        return { -1, -1 };
    return { point.at(0).toInt(), point.at(1).toInt() };
}

bool PageClicks::click(QCefView *view, const QString &elementId, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers)
{
    QWidget *input = inputOf(view);
    const QPoint centre = centreOf(view, elementId);
    // A negative x counts as not found. This also refuses an element scrolled out to the left:
    // with left -30 and width 20, its centre is at -20.
    if (!input || centre.x() < 0)
        return false;
    QTest::mouseClick(input, button, modifiers, centre);
    return true;
}

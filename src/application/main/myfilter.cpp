#include "myfilter.h"

bool MyFilter::isWindowsMessage(const QByteArray &eventType, const void *message)
{
    return message && (eventType == "windows_generic_MSG" || eventType == "windows_dispatcher_MSG");
}

MyFilter::Decision MyFilter::decide(quint32 message, quintptr wParam)
{
    Decision decision;
    switch (message) {
    case WM_MOUSEWHEEL: {
        // The wheel delta is the signed high word of wParam; the wheel message
        // itself goes on as usual.
        const qint16 delta = qint16(quint16((wParam >> 16) & 0xFFFF));
        decision.action = Action::ScrollLegacyBrowserWindow;
        decision.scrollCode = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
        break;
    }
    case WM_GETOBJECT:
        decision.consumed = true;
        break;
    case WM_INPUTLANGCHANGEREQUEST:
        decision.action = Action::ActivateKeyboardLayout;
        decision.consumed = true;
        break;
    default:
        break;
    }
    return decision;
}

bool MyFilter::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(result); // never written
    if (!isWindowsMessage(eventType, message))
        return false;
    const auto *windowsMessage = static_cast<const WindowsMessage *>(message);
    // Neither action has anything to act on here: there are no legacy browser
    // windows and no Windows keyboard layouts.
    return decide(windowsMessage->message, windowsMessage->wParam).consumed;
}

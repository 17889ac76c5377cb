#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QtGlobal>

// The application's native event filter. It acts only on Windows messages
// ("windows_generic_MSG", "windows_dispatcher_MSG"): a wheel over an embedded
// browser's legacy child window becomes a line scroll, accessibility object
// requests are swallowed, and a keyboard-layout change request is carried
// out. Linux delivers no Windows messages, so here it always answers false;
// the decision itself is a pure function.
class MyFilter : public QAbstractNativeEventFilter
{
public:
    static constexpr quint32 WM_GETOBJECT = 0x003D;
    static constexpr quint32 WM_INPUTLANGCHANGEREQUEST = 0x0050;
    static constexpr quint32 WM_VSCROLL = 0x0115;
    static constexpr quint32 WM_MOUSEWHEEL = 0x020A;
    static constexpr int SB_LINEUP = 0;
    static constexpr int SB_LINEDOWN = 1;
    static constexpr quint32 KLF_REPLACELANG = 0x10;

    // The head of the message a "windows_*_MSG" event points to.
    struct WindowsMessage
    {
        void *hwnd;
        quint32 message;
        quintptr wParam;
        qintptr lParam;
    };

    enum class Action {
        None,
        ScrollLegacyBrowserWindow, // WM_VSCROLL with scrollCode, if the window is one
        ActivateKeyboardLayout, // the layout in lParam, with KLF_REPLACELANG
    };
    struct Decision
    {
        Action action = Action::None;
        int scrollCode = SB_LINEDOWN;
        bool consumed = false; // the filter's answer
    };

    // True for the two Windows message types with a message.
    static bool isWindowsMessage(const QByteArray &eventType, const void *message);
    static Decision decide(quint32 message, quintptr wParam);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
};

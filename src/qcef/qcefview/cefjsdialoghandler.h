#pragma once

#include "qcefview/qcefviewexport.h"

#include <QString>

// Set on a view, answers its pages' alert, confirm and prompt in place of the
// engine's own dialogs.
class QCEFVIEW_EXPORT CefJSDialogHandler
{
public:
    virtual ~CefJSDialogHandler() = default;
    virtual void OnAlert(const QString &originUrl, const QString &message) = 0;
    virtual bool OnConfirm(const QString &originUrl, const QString &message) = 0;
    // True with *result set to answer; false is a cancelled prompt.
    virtual bool OnPrompt(const QString &originUrl, const QString &message,
                          const QString &defaultValue, QString *result)
        = 0;
};

#pragma once

#include <QString>

// Reports a skin choice to the service's log collection: a log of type 10
// whose content is the styled JSON of "clientResource" "pc", "pcTheme",
// "mobileTheme" "" and "pcBubble". Nobody waits for the answer.
class SkinChoiceReport
{
public:
    SkinChoiceReport() = delete;

    static QString content(const QString &pcTheme, const QString &pcBubble);
    static void submit(const QString &pcTheme, const QString &pcBubble);
};

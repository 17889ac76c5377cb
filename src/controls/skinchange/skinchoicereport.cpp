/*
 * Packs a theme name and a bubble name into a JSON text and hands it to a CHttpSubmitLog created
 * for that one report, to which no pointer is kept.
 */
#include "skinchange/skinchoicereport.h"

#include "json/jsonaccess.h"
#include "settings/chttpsubmitlog.h"

QString SkinChoiceReport::content(const QString &pcTheme, const QString &pcBubble)
{
    Json::Value report(Json::objectValue);
    report["clientResource"] = "pc";
    report["pcTheme"] = JsonAccess::fromText(pcTheme);
    report["mobileTheme"] = "";
    report["pcBubble"] = JsonAccess::fromText(pcBubble);
    return JsonAccess::writeStyled(report);
}

void SkinChoiceReport::submit(const QString &pcTheme, const QString &pcBubble)
{
    // The client deletes itself after the reply or its guard.
    auto *client = new CHttpSubmitLog;
    client->submitLog(10, content(pcTheme, pcBubble));
}

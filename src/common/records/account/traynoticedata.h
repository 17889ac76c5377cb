#pragma once

#include <QString>

// A remote-assistance notice of the tray (events 4569, 4571, 4572, 4573,
// 4616, 4617). The members and their order are shared with the plug-ins; the
// default record has every number, flag and the pointer zero.
struct TrayNoticeData
{
    int kind = 0; // 1 a new request, 2 a refusal; other values withdraw it
    int number1 = 0;
    QString invitationId;
    bool flag = false;
    bool flag2 = false;
    QString text2;
    QString requestId;
    QString name;
    int number2 = 0;
    bool flag3 = false;
    bool flag4 = false;
    QString text5;
    QString text6;
    int number3 = 0;
    QString text7;
    QString text8;
    void *pointer = nullptr;
    int number4 = 0;
};

#pragma once

#include "core/serviceclientcall.h"
#include "records/feed/reminderdata.h"

#include <QList>
#include <QObject>
#include <QString>

class QNetworkReply;

namespace Json {
class Value;
}

// The client of the reminder list that the main window shows on its reminder
// page (birthdays, work anniversaries and the like). One call per client:
// getReminderList posts "clientType=PC" and ends in exactly one
// signal_getReminderListFinished, true with the reminders in reply order or
// false with none (an empty list, an unreadable reply, a refusal, 480, 999,
// a transfer failure, or 20 s without an answer, after which the request is
// aborted). The client then deletes itself. Failures but 999 go to the
// monitor as the business error "lumex-reminder-20001".
class HttpReminder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 20000;

    explicit HttpReminder(QObject *parent = nullptr);
    ~HttpReminder() override;

    void getReminderList();

    // The reminders of a reply's "result": one per object element, in order;
    // other elements are skipped. Empty when "result" is no array.
    static QList<ReminderData> readReminders(const Json::Value &result);

signals:
    void signal_getReminderListFinished(bool bSucced, QList<ReminderData> dataList);

private slots:
    void slot_getReminderListFinished(QNetworkReply *pReply);
    void slot_getReminderListTimeOut();

private:
    void resolveReminderListJson(const ServiceClientCall::Reply &reply);
    void fail(const QString &businessDetail = QString(), bool report = true);

    ServiceClientCall m_call;
};

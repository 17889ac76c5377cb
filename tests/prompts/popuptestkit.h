#pragma once

#include "core/appcontext.h"
#include "records/account/loginuserinfo.h"
#include "tray/mainwindowaccess.h"

#include <QByteArray>
#include <QDataStream>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class BusRecorder;
class QWidget;

// What the popup tests share: a signed-in user, the stand-ins that answer
// the popups' questions (TalkCore the contacts, SlabCore the groups and the
// group sender text, PeerCore the vCard requests, TalkPanel and AvCore the
// answers), a recorder of what they receive, and the pointer's comings and
// goings.
namespace PopupTestKit {

extern const QString kUser; // the user, show name "我自己"
extern const QString kZhang; // a contact, nickname "张伟"
extern const QString kNoName; // a contact without any name
extern const QString kGroup; // a group "项目组"
extern const QString kRemarkGroup; // a group "设计组" with the remark "设计评审"
extern const QString kGroupSender; // what SlabCore answers to 4457

// The main window's recording double: the conversations opened.
class RecordingMainWindow : public MainWindowAccess
{
public:
    void openChatWindow(const QString &jid, bool serviceNumber, bool show) override
    {
        opened.append(QStringLiteral("%1:%2:%3").arg(jid).arg(serviceNumber).arg(show));
    }
    bool isLoginFinished() const override { return true; }

    QStringList opened;
};

class Bed
{
public:
    // Loads the core stand-ins, TalkPanel and, with `avCore`, AvCore.
    explicit Bed(const QString &caseName, bool avCore = true);
    ~Bed();

    BusRecorder *recorder() const { return m_recorder; }
    // The events a stand-in received with `code`, in order.
    QList<QJsonObject> received(const QString &standin, int code) const;
    bool waitFor(const QString &standin, int code, int count = 1) const;
    void clear();
    // Registers the bed's context and account again (after a test used another).
    void useContext();

private:
    AppContext m_context;
    LoginUserInfo m_account;
    BusRecorder *m_recorder = nullptr;
};

// An event argument's value, or a record's identifying fields.
QJsonValue arg(const QJsonObject &event, int index);
// True when every record the event carried was freed exactly once by its receiver.
bool freedOnce(const QJsonObject &event);

template<typename... Values> QByteArray payload(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// Delivers event `code` to the main program synchronously, as a plug-in would.
void sendToMain(int code, const QByteArray &payload);

// The pointer enters, moves over or leaves `widget` (events sent directly).
void enter(QWidget *widget);
void leave(QWidget *widget);
// A mouse event at `pos` in `widget`, the left button its cause, `buttons` held after it.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons);

// The contact map of event 4105 for `ids`, each with the nickname `name`.
qint64 heapContactMap(const QStringList &ids, const QString &name);

} // namespace PopupTestKit

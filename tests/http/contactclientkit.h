#pragma once

// What the tests of the contact client share: its result signals recorded,
// one operation run to its end, and the program log read case by case.
#include "clientwatch.h"
#include "httptestkit.h"
#include "roster/httpcontactfun.h"

#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using ContactStart = std::function<void(HttpContactFun *)>;
Q_DECLARE_METATYPE(ContactStart)

// A signal argument in a form QVariant compares by value: a group list as a
// list of [id, count, name, [[nickname, user id], ...]], search hits as lists
// of their fields, request states as a QVariantMap.
inline QVariant plainArgument(const QVariant &value)
{
    // A spy keeps a group list under "GroupInfoList", a type of its own.
    if (value.userType() == QMetaType::type("GroupInfoList")) {
        QVariantList groups;
        for (const CRosterInfoData &group : *static_cast<const GroupInfoList *>(value.constData())) {
            QVariantList members;
            for (const RosterMemberItem &member : group.items)
                members.append(QVariant(QVariantList { member.nickName, member.userId }));
            groups.append(QVariant(
                QVariantList { group.groupId, group.itemCount, group.groupName, members }));
        }
        return groups;
    }
    if (value.userType() == qMetaTypeId<QList<SearchOutsideFriendData>>()) {
        QVariantList hits;
        for (const SearchOutsideFriendData &hit : value.value<QList<SearchOutsideFriendData>>())
            hits.append(QVariant(QVariantList {
                hit.photoName, hit.userId, hit.nickName, hit.photoPath, hit.companyName,
                hit.hasSendAddRequest, hit.authType, hit.companyCode, hit.open }));
        return hits;
    }
    if (value.userType() == qMetaTypeId<QMap<QString, int>>()) {
        QVariantMap states;
        const QMap<QString, int> map = value.value<QMap<QString, int>>();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            states.insert(it.key(), it.value());
        return states;
    }
    return value;
}

inline QByteArrayList repeated(int count, const QByteArray &text)
{
    QByteArrayList list;
    for (int i = 0; i < count; ++i)
        list.append(text);
    return list;
}

// Every result signal of one client.
class ContactSignals
{
public:
    explicit ContactSignals(HttpContactFun *client)
    {
        qRegisterMetaType<QList<SearchOutsideFriendData>>("QList<SearchOutsideFriendData>");
        qRegisterMetaType<QMap<QString, int>>("QMap<QString,int>");
        const QMetaObject &meta = HttpContactFun::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray signature = "2" + method.methodSignature();
            m_spies.push_back(std::make_unique<QSignalSpy>(client, signature.constData()));
            m_names.append(QString::fromLatin1(method.name()));
        }
    }

    int count() const
    {
        int total = 0;
        for (const auto &spy : m_spies)
            total += spy->count();
        return total;
    }
    // The signal emitted and its arguments, when exactly one was.
    QString name() const { return first().first; }
    QVariantList arguments() const { return first().second; }

private:
    QPair<QString, QVariantList> first() const
    {
        if (count() != 1)
            return {};
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (m_spies[i]->count() != 1)
                continue;
            QVariantList arguments;
            for (const QVariant &argument : m_spies[i]->at(0))
                arguments.append(plainArgument(argument));
            return { m_names.at(int(i)), arguments };
        }
        return {};
    }

    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_names;
};

// What one operation ended with.
struct ContactResult
{
    int signalCount = 0;
    QString signal;
    QVariantList arguments;
};

// Starts one operation on a new client (no parent, as the facade's own
// would be deleted with it) and waits until the client, its session and every
// reply are gone; then the result is final.
inline void runContact(const ContactStart &start, ContactResult *result,
                       const std::function<void(HttpContactFun *)> &prepare = {})
{
    QPointer<HttpContactFun> client = new HttpContactFun;
    const ContactSignals results(client);
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    if (prepare)
        prepare(client);
    start(client);
    QTRY_VERIFY_WITH_TIMEOUT(watch.allGone(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(HttpTestKit::liveReplies(), 0, 30000);
    result->signalCount = results.count();
    result->signal = results.name();
    result->arguments = results.arguments();
}

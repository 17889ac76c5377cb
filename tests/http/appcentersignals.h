#pragma once

#include "appcenter/chttpapplicationoperationnew.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// What the application-centre client emits, in a form the tests compare.
namespace AppCenterSignals {

// A signal argument in a form QVariant compares: a record as its main
// fields (appCode, name, pcUrl, iconPath, nodeType, level, version), a list
// of records as a list of those, roles as "rid/rname", a to-do page as its
// numbers, flag and item count, a task map as "code=menu" lines.
inline QVariant plain(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<CApplicationDataNew>()) {
        const CApplicationDataNew record = value.value<CApplicationDataNew>();
        return QVariantList { record.appCode,  record.name,  record.pcUrl,  record.iconPath,
                              record.nodeType, record.level, record.version };
    }
    if (value.userType() == qMetaTypeId<QList<CApplicationDataNew>>()) {
        QVariantList records;
        for (const CApplicationDataNew &record : value.value<QList<CApplicationDataNew>>())
            records << plain(QVariant::fromValue(record));
        return records;
    }
    if (value.userType() == qMetaTypeId<QList<RoleInfo>>()) {
        QStringList roles;
        for (const RoleInfo &role : value.value<QList<RoleInfo>>())
            roles << role.rid + QLatin1Char('/') + role.rname;
        return roles;
    }
    if (value.userType() == qMetaTypeId<MyUpcomingData>()) {
        const MyUpcomingData page = value.value<MyUpcomingData>();
        return QVariantList { page.pageCount, page.pageNumber, page.isLastPage,
                              page.dataList.size() };
    }
    if (value.userType() == qMetaTypeId<QMap<QString, QString>>()) {
        const QMap<QString, QString> map = value.value<QMap<QString, QString>>();
        QStringList lines;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            lines << it.key() + QLatin1Char('=') + it.value();
        return lines;
    }
    return value;
}

inline QVariantList plainArgs(const QList<QVariant> &args)
{
    QVariantList out;
    for (const QVariant &arg : args)
        out << plain(arg);
    return out;
}

// A default record in that form.
inline QVariant defaultRecord()
{
    return plain(QVariant::fromValue(CApplicationDataNew()));
}

// The records of a signal argument.
inline QList<CApplicationDataNew> records(const QVariant &value)
{
    return value.value<QList<CApplicationDataNew>>();
}

// Spies on every signal the client declares, so a test sees all it emits.
class AllSignals
{
public:
    explicit AllSignals(CHttpApplicationOperationNew *client)
    {
        // The task map crosses no thread in the program, so only spies need it.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        qRegisterMetaType<MyUpcomingData>("MyUpcomingData");
        const QMetaObject &meta = CHttpApplicationOperationNew::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray signature = "2" + method.methodSignature();
            m_spies.push_back(std::make_unique<QSignalSpy>(client, signature.constData()));
            m_signatures.push_back(signature);
        }
    }

    int total() const
    {
        int count = 0;
        for (const auto &spy : m_spies)
            count += spy->count();
        return count;
    }
    // The arguments of the one emission of `signal`; empty when it was not
    // emitted exactly once.
    QVariantList args(const QByteArray &signal) const
    {
        const QByteArray wanted = QMetaObject::normalizedSignature(signal.constData());
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (m_signatures.at(i) == wanted && m_spies.at(i)->count() == 1)
                return plainArgs(m_spies.at(i)->at(0));
        }
        return {};
    }
    int signalCount() const { return int(m_spies.size()); }
    // How often `signal` was emitted.
    int count(const QByteArray &signal) const
    {
        const QByteArray wanted = QMetaObject::normalizedSignature(signal.constData());
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (m_signatures.at(i) == wanted)
                return m_spies.at(i)->count();
        }
        return -1;
    }
    // The raw arguments of the one emission of `signal`; empty as above.
    QList<QVariant> rawArgs(const QByteArray &signal) const
    {
        const QByteArray wanted = QMetaObject::normalizedSignature(signal.constData());
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (m_signatures.at(i) == wanted && m_spies.at(i)->count() == 1)
                return m_spies.at(i)->at(0);
        }
        return {};
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    std::vector<QByteArray> m_signatures;
};

} // namespace AppCenterSignals

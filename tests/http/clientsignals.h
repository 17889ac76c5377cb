#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <vector>

// Spies on every signal a client declares, so a test can see that a request
// ended in exactly one result signal and in which.
class ClientSignals
{
public:
    explicit ClientSignals(QObject *client)
    {
        const QMetaObject *meta = client->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A signal with default arguments has clones that fire with it.
            if (method.methodType() != QMetaMethod::Signal
                || (method.attributes() & QMetaMethod::Cloned))
                continue;
            m_names.append(QString::fromLatin1(method.name()));
            m_spies.push_back(std::make_unique<QSignalSpy>(client, method));
        }
    }

    // Emissions of all signals together.
    int total() const
    {
        int count = 0;
        for (const auto &spy : m_spies)
            count += spy->count();
        return count;
    }
    // The names of the signals emitted, each once per emission, in
    // declaration order.
    QStringList emitted() const
    {
        QStringList names;
        for (size_t i = 0; i < m_spies.size(); ++i)
            for (int n = 0; n < m_spies[i]->count(); ++n)
                names.append(m_names.at(int(i)));
        return names;
    }
    // The arguments of the first emission of `name`; empty when none.
    QList<QVariant> first(const QString &name) const
    {
        const int index = m_names.indexOf(name);
        if (index < 0 || m_spies[size_t(index)]->isEmpty())
            return {};
        return m_spies[size_t(index)]->first();
    }

private:
    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

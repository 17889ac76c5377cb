#pragma once

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class HttpMgr;

// One call on the API facade, a data column of the facade's tests.
using FacadeCall = std::function<void(HttpMgr *)>;
Q_DECLARE_METATYPE(FacadeCall)

// Records every signal an object declares, in the order emitted, with its
// arguments; unlike QSignalSpy also those passed by non-const reference (the
// attention and mention results), read as their plain type.
class SignalRecorder : public QObject
{
public:
    struct Emission
    {
        QString name;
        QVariantList arguments;
    };

    explicit SignalRecorder(QObject *source)
    {
        const QMetaObject *meta = source->metaObject();
        const int offset = QObject::staticMetaObject.methodCount();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A shortened form of a signal with defaults is the same emission.
            if (method.methodType() != QMetaMethod::Signal
                || (method.attributes() & QMetaMethod::Cloned))
                continue;
            QMetaObject::connect(source, i, this, offset + m_methods.size(), Qt::DirectConnection);
            m_methods.append(method);
        }
    }

    // Connects one signal of `source` by its signature text, as a caller's
    // SIGNAL() does; false when the source has no such signal.
    SignalRecorder(QObject *source, const QByteArray &signature)
    {
        const QMetaObject *meta = source->metaObject();
        const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature));
        if (index < 0)
            return;
        QMetaObject::connect(source, index, this, QObject::staticMetaObject.methodCount(),
                             Qt::DirectConnection);
        m_methods.append(meta->method(index));
    }

    bool isConnected() const { return !m_methods.isEmpty(); }
    QList<Emission> emissions() const { return m_emissions; }
    int count() const { return m_emissions.size(); }
    int count(const QString &name) const
    {
        int total = 0;
        for (const Emission &emission : m_emissions)
            total += emission.name == name;
        return total;
    }
    QStringList names() const
    {
        QStringList list;
        for (const Emission &emission : m_emissions)
            list.append(emission.name);
        return list;
    }
    void clear() { m_emissions.clear(); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < m_methods.size())
            record(m_methods.at(id), arguments);
        return -1;
    }

private:
    void record(const QMetaMethod &method, void **arguments)
    {
        Emission emission;
        emission.name = QString::fromLatin1(method.name());
        const QList<QByteArray> types = method.parameterTypes();
        for (int i = 0; i < types.size(); ++i) {
            QByteArray type = types.at(i);
            if (type.endsWith('&'))
                type.chop(1);
            emission.arguments.append(QVariant(QMetaType::type(type), arguments[i + 1]));
        }
        m_emissions.append(emission);
    }

    QList<QMetaMethod> m_methods;
    QList<Emission> m_emissions;
};

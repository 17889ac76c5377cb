#include "qcefview/eventdictionary.h"

#include "qcefview/qcefevent.h"

#include <QVariant>

BridgeMessage::Dictionary EventDictionary::fromEvent(const QCefEvent &event)
{
    BridgeMessage::Dictionary dictionary;
    dictionary.append({ QStringLiteral("name"), event.objectName() });
    for (const QByteArray &key : event.dynamicPropertyNames()) {
        const QVariant value = event.property(key.constData());
        QVariant entry;
        switch (value.userType()) {
        case QMetaType::Bool:
            entry = value.toBool();
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
            entry = int(value.toUInt());
            break;
        case QMetaType::Double:
            entry = value.toDouble();
            break;
        case QMetaType::QString:
            if (!value.toString().isEmpty())
                entry = value.toString();
            break;
        default:
            break;
        }
        if (!entry.isValid())
            continue;
        const QString name = QString::fromUtf8(key);
        if (name == QLatin1String("name"))
            dictionary[0].second = entry;
        else
            dictionary.append({ name, entry });
    }
    return dictionary;
}

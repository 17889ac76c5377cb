/*
 * Converts bridge messages between a typed entry list and tagged JSON, and reads the ones that
 * call a page function. Incoming JSON goes through fromJson and then readInvokeCall; outgoing
 * events are made by triggerEvent and written by toJson. Both directions use the same tag strings
 * and the same scalar helpers, so a type added to one side needs its match on the other. The
 * readers fill a local value and assign the output only once everything has been accepted.
 */
#include "bridgemessage.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

const char BridgeMessage::kInvokeMethodNotify[] = "QCefClient#InvokeMethodNotify";
const char BridgeMessage::kTriggerEventNotify[] = "QCefClient#TriggerEventNotify";

namespace {

const QString kNull = QStringLiteral("null");
const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kDictionary = QStringLiteral("dictionary");

// Compares with the id registered through Q_DECLARE_METATYPE. toJson needs this check first,
// because scalarToJson has no case for the type and would write a dictionary as null.
bool isDictionary(const QVariant &entry)
{
    return entry.userType() == qMetaTypeId<BridgeMessage::Dictionary>();
}

QJsonValue doubleToJson(double value)
{
    // JSON has no infinities and no NaN.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

// Accepts a JSON number or one of the three texts doubleToJson writes. Other JSON types give an
// empty string from toString(), match no text and are refused with *value untouched.
bool doubleFromJson(const QJsonValue &json, double *value)
{
    if (json.isDouble()) {
        *value = json.toDouble();
        return true;
    }
    const QString text = json.toString();
    if (text == QLatin1String("NaN"))
        *value = std::numeric_limits<double>::quiet_NaN();
    else if (text == QLatin1String("Infinity"))
        *value = std::numeric_limits<double>::infinity();
    else if (text == QLatin1String("-Infinity"))
        *value = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

QJsonArray scalarToJson(const QVariant &value)
{
    // The exact stored type decides, not whether a conversion exists: a QVariant holding a qint64
    // 5 matches no case and is written as ["null"].
    switch (value.userType()) {
    case QMetaType::Bool:
        return { kBool, value.toBool() };
    case QMetaType::Int:
        return { kInt, value.toInt() };
    case QMetaType::Double:
        return { kDouble, doubleToJson(value.toDouble()) };
    case QMetaType::QString:
        return { kString, value.toString() };
    default:
        return { kNull };
    }
}

bool scalarFromJson(const QJsonValue &json, QVariant *value)
{
    const QJsonArray pair = json.toArray();
    if (!json.isArray() || pair.isEmpty() || pair.size() > 2)
        return false;
    const QString tag = pair.at(0).toString();
    // A missing second element becomes JSON null, which fails each typed check below, so ["int"]
    // alone is refused.
    const QJsonValue content = pair.size() > 1 ? pair.at(1) : QJsonValue();
    if (tag == kNull && pair.size() == 1) {
        *value = QVariant();
    } else if (tag == kBool && content.isBool()) {
        *value = content.toBool();
    } else if (tag == kInt && content.isDouble()) {
        const double number = content.toDouble();
        // JSON numbers arrive as doubles, so whole value and range are checked before the cast,
        // which is undefined outside int. 5.0 reads as 5; 5.5 and 2147483648 are refused.
        if (number != std::floor(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return false;
        *value = int(number);
    } else if (tag == kDouble) {
        double number = 0;
        if (!doubleFromJson(content, &number))
            return false;
        *value = number;
    } else if (tag == kString && content.isString()) {
        *value = content.toString();
    } else {
        return false;
    }
    return true;
}

} // namespace

BridgeMessage::BridgeMessage(const QString &name, const QVariantList &entries)
    : m_name(name)
    , m_entries(entries)
{ }

QJsonValue BridgeMessage::toJson() const
{
    QJsonArray entries;
    for (const QVariant &entry : m_entries) {
        if (!isDictionary(entry)) {
            entries.append(scalarToJson(entry));
            continue;
        }
        // An array of pairs keeps the dictionary's order and repeated keys; a QJsonObject would
        // sort the keys and keep one of each.
        QJsonArray pairs;
        for (const auto &pair : entry.value<Dictionary>())
            pairs.append(QJsonArray { pair.first, scalarToJson(pair.second) });
        entries.append(QJsonArray { kDictionary, pairs });
    }
    return QJsonObject { { QStringLiteral("name"), m_name },
                         { QStringLiteral("entries"), entries } };
}

bool BridgeMessage::fromJson(const QJsonValue &json, BridgeMessage *message)
{
    // toObject() gives an empty object for other JSON types, so such input fails the name check
    // below.
    const QJsonObject object = json.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue entries = object.value(QStringLiteral("entries"));
    if (!name.isString() || !entries.isArray())
        return false;
    BridgeMessage read(name.toString());
    for (const QJsonValue &entry : entries.toArray()) {
        const QJsonArray pair = entry.toArray();
        // Dictionaries must be caught before scalarFromJson, which does not know their tag. That
        // same refusal is what stops a dictionary nested inside another.
        if (pair.size() == 2 && pair.at(0).toString() == kDictionary) {
            if (!pair.at(1).isArray())
                return false;
            Dictionary dictionary;
            for (const QJsonValue &item : pair.at(1).toArray()) {
                const QJsonArray keyed = item.toArray();
                QVariant value;
                if (keyed.size() != 2 || !keyed.at(0).isString()
                    || !scalarFromJson(keyed.at(1), &value))
                    return false;
                dictionary.append({ keyed.at(0).toString(), value });
            }
            read.append(QVariant::fromValue(dictionary));
            continue;
        }
        QVariant value;
        if (!scalarFromJson(entry, &value))
            return false;
        read.append(value);
    }
    *message = read;
    return true;
}

BridgeMessage BridgeMessage::triggerEvent(int frameId, const QString &tag,
                                          const Dictionary &dictionary)
{
    // fromValue keeps the Dictionary type that isDictionary looks for when the message is written.
    return BridgeMessage(QString::fromLatin1(kTriggerEventNotify),
                         { frameId, tag, QVariant::fromValue(dictionary) });
}

bool BridgeMessage::readInvokeCall(InvokeCall *call) const
{
    // The size test comes before at(0) and at(1), which require the index to exist. The upper
    // bound is 35 entries: frame id, tag, method and 32 arguments.
    if (m_name != QLatin1String(kInvokeMethodNotify) || m_entries.size() < 2
        || m_entries.size() > 3 + kMaxArguments || m_entries.at(0).userType() != QMetaType::Int
        || m_entries.at(1).userType() != QMetaType::QString)
        return false;
    InvokeCall read;
    read.frameId = m_entries.at(0).toInt();
    // Tag and method count towards the total too: four arguments of 1048576 characters reach the
    // limit exactly, so a non-empty tag beside them gets the call refused.
    qint64 textLength = 0;
    for (int index = 1; index < m_entries.size(); ++index) {
        const QVariant &entry = m_entries.at(index);
        switch (entry.userType()) {
        case QMetaType::QString:
            textLength += entry.toString().size();
            if (entry.toString().size() > kMaxTextLength || textLength > kMaxCallTextLength)
                return false;
            break;
        case QMetaType::UnknownType:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Double:
            break;
        default:
            return false; // a dictionary: no page function takes one
        }
        // Index 1, the tag, is checked and counted but not stored; callTag returns it.
        if (index == 2 && entry.userType() == QMetaType::QString)
            read.method = entry.toString();
        else if (index > 2)
            read.arguments << (entry.isValid() ? entry : QVariant(int(0)));
    }
    *call = read;
    return true;
}

QString BridgeMessage::callTag() const
{
    // The message name is not checked, so a trigger event gives its event tag here.
    return m_entries.size() > 1 && m_entries.at(1).userType() == QMetaType::QString
        ? m_entries.at(1).toString()
        : QString();
}

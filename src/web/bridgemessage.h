#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

// A message between the program and the bridge in a page:
// "QCefClient#InvokeMethodNotify" (frame id, call tag, method, arguments...)
// or "QCefClient#TriggerEventNotify" (frame id, event tag, event dictionary).
// Entries are typed: null (an invalid QVariant), bool, int, double, string
// (QString), or a dictionary of such scalars, kept in its own order.
class BridgeMessage
{
public:
    using Dictionary = QVector<QPair<QString, QVariant>>;

    static const char kInvokeMethodNotify[];
    static const char kTriggerEventNotify[];

    // A call of a page function as the program reads it.
    struct InvokeCall
    {
        int frameId = 0;
        QString method;
        QVariantList arguments;
    };

    BridgeMessage() = default;
    explicit BridgeMessage(const QString &name, const QVariantList &entries = {});

    QString name() const { return m_name; }
    QVariantList entries() const { return m_entries; }
    void append(const QVariant &entry) { m_entries << entry; }

    // Each entry tagged so its type survives JSON: ["int", 5], ["null"],
    // ["double", "Infinity"], ["dictionary", [[key, [tag, value]], ...]].
    QJsonValue toJson() const;
    // False, leaving *message as it was, for anything but that form (an
    // unknown tag, an int out of range, a nested dictionary).
    static bool fromJson(const QJsonValue &json, BridgeMessage *message);

    // "QCefClient#TriggerEventNotify" for the frame (0: every frame).
    static BridgeMessage triggerEvent(int frameId, const QString &tag,
                                      const Dictionary &dictionary);

    // What one page call may carry: its arguments, the characters of one
    // text, and of every text together. A page function takes ten arguments
    // at most.
    static constexpr int kMaxArguments = 32;
    static constexpr int kMaxTextLength = 1024 * 1024;
    static constexpr int kMaxCallTextLength = 4 * 1024 * 1024;

    // Reads a "QCefClient#InvokeMethodNotify": refused (false) unless it has
    // at least two entries, an int and a string, and its arguments are
    // scalars within the bounds above. A missing or non-string method reads
    // as empty; null arguments as int 0.
    bool readInvokeCall(InvokeCall *call) const;
    // The call tag of an invoke message, empty when it has none.
    QString callTag() const;

private:
    QString m_name;
    QVariantList m_entries;
};

Q_DECLARE_METATYPE(BridgeMessage::Dictionary)

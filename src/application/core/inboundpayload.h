#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QtGlobal>

#include <memory>

// Reading the payload of an event addressed to the main program: the values
// in order, as Qt streams them; a short payload leaves the rest at their
// defaults. False when the payload was short or garbled.
namespace InboundPayload {

template<typename... Values> bool read(const QByteArray &payload, Values &...values)
{
    QDataStream in(payload);
    (in >> ... >> values);
    return in.status() == QDataStream::Ok;
}

// The reply a query row writes back into the event's payload: the values in
// order, as Qt streams them.
template<typename... Values> QByteArray write(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// Takes over the heap record a sender's address names; null for address 0.
template<typename Record> std::unique_ptr<Record> takeRecord(qint64 address)
{
    return std::unique_ptr<Record>(reinterpret_cast<Record *>(quintptr(address)));
}

} // namespace InboundPayload

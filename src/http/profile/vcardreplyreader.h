#pragma once

#include "records/contacts/vcardinfo.h"

#include <QByteArray>
#include <QString>

namespace Json {
class Value;
}

// Reads the body of a status-200 reply to the vCard request into one outcome:
//  - Unreadable: not a JSON object, a "code" that is not an integer, a "data"
//    that is neither null nor an object (an empty array counts as no data), or
//    a member of "data" of a kind its field cannot take;
//  - Refused: the service's non-zero code;
//  - NoCard: code 0 with "data" null, missing or without members;
//  - Card: code 0 with the contact's card.
// Nothing here throws; texts are kept whole, byte for byte.
class VcardReplyReader
{
public:
    enum Outcome { Unreadable, Refused, NoCard, Card };

    // `ownCompanyCode` is the signed-in account's company: a contact of that
    // company (or of none) shows its department, any other its company name.
    VcardReplyReader(const QByteArray &body, const QString &ownCompanyCode);

    Outcome outcome() const { return m_outcome; }
    // The service's code; 0 unless Refused.
    int code() const { return m_code; }
    // The card when Card, else a default one.
    const VcardInfo &card() const { return m_card; }
    // Card only: the service marks the contact as departed ("status" not "0").
    bool hasLeft() const { return m_left; }
    // Why the reply was unreadable; empty otherwise.
    QString error() const { return m_error; }

private:
    bool readCard(const QString &ownCompanyCode, const Json::Value &data);

    Outcome m_outcome = Unreadable;
    int m_code = 0;
    VcardInfo m_card;
    bool m_left = false;
    QString m_error;
};

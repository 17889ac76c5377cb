#pragma once

#include "records/contacts/labeldata.h"
#include "records/services/userresourcedata.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The readers of the profile client's replies other than the vCard, each on
// the body of a status-200 reply. A reply is readable when it is a JSON
// object whose "code" is an integer and whose members have the kinds the
// reader expects; the payload is filled only for code 0. Nothing here throws.
class ProfileReplyReader
{
public:
    struct Reply
    {
        bool readable = false;
        int code = 0; // the service's code when readable
    };

    // The code alone (the vCard edit, the label delete and confirm).
    static Reply readCode(const QByteArray &body);
    // The e-mail look-up: "data" as text (a number in decimal).
    static Reply readEmails(const QByteArray &body, QString *emails);
    // The label list: "labels", an array of {"labelId", "label"}, to a map
    // from label id to text; a later entry of the same id wins.
    static Reply readLabelList(const QByteArray &body, QMap<QString, QString> *labels);
    // The added label: the object "labels" with "labelid", "jid", "label"
    // and "label_from".
    static Reply readAddedLabel(const QByteArray &body, LabelData *label);
    // The user source: the texts of the object "data" after the session id.
    static Reply readUserSource(const QByteArray &body, UserResourceData *source);
};

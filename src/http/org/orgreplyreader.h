#pragma once

#include "records/contacts/orgelement.h"
#include "records/contacts/presencedata.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <json/value.h>

#include <optional>

// Reads the organisation replies into records: the departments and employees
// of one department (getOrgAndEmp), a located branch (getPCLocation) and the
// batch presences (batchGetPresences). Each read gives records and the
// reply's "code", or an error: a body that is not JSON, a root that is no
// object, or any member of another type than the reply's form has (texts may
// be numbers). Nothing is half read: on error the records are empty.
//
// Texts are kept as sent, NULs and quotes included. A department or employee
// without a spelling gets the pinyin of its whole name.
class OrgReplyReader
{
public:
    struct Result
    {
        bool ok = false;
        qint64 code = 0; // a missing code reads 0; the client has judged it first
        OrgElementList elements;
        QString error;
    };

    struct PresenceResult
    {
        bool ok = false;
        qint64 code = 0;
        QMap<QString, PresenceData> presences; // by user id
        QString error;
    };

    // "org" departments, then "emp" employees, one level.
    static Result readTree(const QByteArray &body);
    static Result readTree(const Json::Value &root);
    // The located department ("location", with its "authType"), then its
    // branch from "children": depth first, departments before employees on
    // every level.
    static Result readLocation(const QByteArray &body);
    static Result readLocation(const Json::Value &root);
    // The same two reads straight from the text, for plain JSON whose "code"
    // is an integer within an int: nothing where the parsed body is to judge
    // the reply (another type, a key given twice, a missing code, anything
    // JsonPullReader does not take). The reads of a body try these first.
    static std::optional<Result> readTreePlain(const QByteArray &body);
    static std::optional<Result> readLocationPlain(const QByteArray &body);
    // Each "data" entry's "presenceList" by the batch rule; a later entry of
    // the same user replaces the earlier one.
    static PresenceResult readPresences(const QByteArray &body);
    static PresenceResult readPresences(const Json::Value &root);
};

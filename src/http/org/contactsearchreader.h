#pragma once

#include "records/contacts/mucdata.h"
#include "records/contacts/orgelement.h"
#include "records/contacts/searchresponsedata.h"

#include <QByteArray>
#include <QString>

#include <json/value.h>

#include <optional>

// Reads a contact search reply (search.do) into the found users, departments
// and room, or an error: a body that is not JSON, a root or "data" that is no
// object, or a member of another type than the reply's form has (texts may be
// numbers, flags may be numbers). A reply whose code is not 0 is an answer
// without results; its "count" is still read.
class ContactSearchReader
{
public:
    // What the reading needs of the logged-in user.
    struct Account
    {
        QString companyCode; // users of this company show their department
        QString dataDirectory; // a room's picture lies in its "designHeadImage"
    };

    struct Result
    {
        bool ok = false;
        qint64 code = 0;
        int count = 0;
        SearchResponseData users;
        OrgElementList departments;
        MucData room;
        QString error;
    };

    // Reads the body, straight from its text when readPlain() takes it.
    static Result read(const QByteArray &body, const Account &account);
    // The same read straight from the text, for plain JSON whose "code" is
    // an integer within an int: nothing where the parsed body is to judge the
    // reply (another type, a key given twice, a missing code, anything
    // JsonPullReader does not take).
    static std::optional<Result> readPlain(const QByteArray &body, const Account &account);
    static Result read(const Json::Value &root, const Account &account);
};

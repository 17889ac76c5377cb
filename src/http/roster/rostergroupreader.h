#pragma once

#include "records/contacts/crosterinfodata.h"

#include <QByteArray>
#include <QString>

class HttpReplyReader;

// Reads a group-list reply of the service, the roster ("rosterGroups") or the
// outside friends ("friendGroups"), into a GroupInfoList and its version. The
// reply must be a JSON object with an integer "code"; 0 means the list follows
// in "data". Members the reply leaves out read as empty or 0. A value of
// another type than the list's (a text count, a group that is no object, a
// "data" that is no object) makes the whole reply unreadable: a caller never
// replaces its list with half of one.
class RosterGroupReader
{
public:
    // The member names of one list shape.
    struct Keys
    {
        const char *groups;
        const char *memberCount;
        const char *members;
    };
    // "rosterGroups", "itemCount", "rosterItems".
    static const Keys &rosterKeys();
    // "friendGroups", "friendCount", "friendItems".
    static const Keys &friendKeys();

    enum Outcome {
        Unreadable, // not JSON, no integer code, or a value of the wrong type
        Refused, // the code is not 0
        Read, // code 0: groups() and version() hold the list
    };

    explicit RosterGroupReader(const Keys &keys);

    // Reads the reply body.
    Outcome read(const QByteArray &body);
    // Reads a reply the reply reader has already taken apart; one that it did
    // not find answered (status, transfer or body failure) is unreadable.
    Outcome read(const HttpReplyReader &reply);

    Outcome outcome() const { return m_outcome; }
    const GroupInfoList &groups() const { return m_groups; }
    int version() const { return m_version; }
    // The service's code; 0 unless the outcome is Read or Refused.
    int code() const { return m_code; }
    // Why the reply is unreadable; empty otherwise.
    QString error() const { return m_error; }

private:
    // Reads plain JSON of the expected types straight from the text; false,
    // with nothing changed, where the parsed reply is to judge it.
    bool readPlain(const QByteArray &body);
    Outcome unreadable(const QString &error);

    Keys m_keys;
    Outcome m_outcome = Unreadable;
    GroupInfoList m_groups;
    int m_version = 0;
    int m_code = 0;
    QString m_error;
};

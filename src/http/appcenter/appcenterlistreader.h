#pragma once

#include "records/feed/capplicationdatanew.h"

#include <QList>
#include <QMap>
#include <QString>

namespace Json {
class Value;
}

// The lists of the application-centre replies: the elements of a reply's
// "result" read into records, each with the conventions of its list. A
// missing or null "result" is an empty list. Each reader returns false when
// "result" is not an array or an element holds a value its record cannot
// take; the list is then not to be used.
class AppCenterListReader
{
public:
    using KnownApps = QMap<QString, CApplicationDataNew>;
    using Records = QList<CApplicationDataNew>;

    // The user's applications (kind 2), each at its place in `commonIndex`.
    static bool readMyApplications(const Json::Value &result, const KnownApps &known,
                                   Records *records);
    // The popular applications (kind 1), each at its place in `popularIndex`;
    // a content group gives its applications in its own place.
    static bool readPopularApplications(const Json::Value &result, const KnownApps &known,
                                        Records *records);
    // The recommended applications (kind 0) that have an icon of their own,
    // each at its place in `commonIndex`.
    static bool readRecommendedApplications(const Json::Value &result, const KnownApps &known,
                                            Records *records);
    // The intelligent recommendations (kind 6), marked so and numbered.
    static bool readIntelligentApplications(const Json::Value &result, const KnownApps &known,
                                            Records *records);
    // The centre's tree or list (kind 4), each at its place in `listIndex`.
    static bool readCentreEntries(const Json::Value &result, const KnownApps &known,
                                  Records *records);
    // The applications found by name; elements without a code are left out.
    static bool readSearchResults(const Json::Value &result, Records *records);
    // The tree of the group `groupId`, every top node filed under it.
    static bool readGroupTree(const Json::Value &result, const QString &groupId, Records *records);
};

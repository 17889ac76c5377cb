#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Reads the compiled endpoint registry the way a reviewer reads the catalogue,
// independently of the tables it was generated from: each URL entry's host role
// is derived from its path (and, where paths are alike, from its hosts), and
// the hosts each environment uses are checked against the host-role matrix and
// its notes, the nested sign-in URLs level by level included. Nothing here
// depends on the host names, so any profile can be checked.
namespace RegistryCheck {

enum Kind { PRD, SIT, PRE, PREXG };

struct UrlParts
{
    QString scheme;
    QString host;
    QString port; // without ":"; empty when the URL names none
    QString rest; // path, query and fragment
};

UrlParts splitUrl(const QString &url);

// One pass of percent-encoding as the registry's nested URLs use it: letters,
// digits, "-", "." and "_" stay, everything else becomes "%" and two hex digits.
// With keepPlaceholders, "%1" to "%9" are left for the caller to fill.
QString percentEncode(const QString &text, bool lowerCase, bool keepPlaceholders);
QString percentDecode(const QString &text);

class HostCheck
{
public:
    HostCheck(); // analyses EndpointRegistry::entries

    // Problems found in the sharing of hosts between environments, and in the
    // nested URLs; empty when the registry agrees with the catalogue.
    QStringList sharingErrors() const { return m_sharingErrors; }
    QStringList nestedErrors() const { return m_nestedErrors; }

    // URL entries per derived role.
    QMap<QString, int> entriesPerRole() const { return m_entriesPerRole; }

    // The host a role uses in a kind, as observed (roles as the matrix names
    // them, "monitor-upload/sampling" for the second pair of note 2); empty
    // when no value showed it.
    QString host(const QString &role, int kind) const;

    // Every host any value names, nested levels included.
    QStringList allHosts() const;

private:
    struct UrlEntry;
    void deriveRoles(QVector<UrlEntry> &entries);
    void checkSharing(const QVector<UrlEntry> &entries);
    void checkNested(const QVector<UrlEntry> &entries);
    void noteHost(const QString &role, int kind, const QString &host, const QString &where,
                  QStringList &errors);

    QMap<QPair<QString, int>, QString> m_hosts;
    QMap<QString, int> m_entriesPerRole;
    QStringList m_sharingErrors;
    QStringList m_nestedErrors;
    QStringList m_allHosts;
};

} // namespace RegistryCheck

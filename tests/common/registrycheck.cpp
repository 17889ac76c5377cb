/*
 * Checks the endpoint registry's hosts against a table saying which kinds share a host in each
 * role. The constructor splits each URL entry, works out its role from the production path, and
 * files its hosts by role and owning kind; a second, different host for the same pair is an error.
 * URLs that carry further URLs inside them are then unwrapped level by level and their hosts filed
 * the same way. The passes share one host map, so a host met in one is compared with those met
 * earlier, and roles must be derived before sharing is checked.
 */
#include "registrycheck.h"

#include "constants/endpointregistrytable.h"

#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace RegistryCheck {

namespace {

// Indexed by kind, 0 to 3, in the same order as the characters of a matrix string and the values
// of a registry entry.
const char *const kKindNames[] = { "PRD", "SIT", "PRE", "PREXG" };

// Which kind's host each kind uses, per role, as the host-role matrix has it:
// "0122" reads "PRD own, SIT own, PRE own, PREXG the PRE host"; "0000" is one
// host for all four.
const QMap<QString, QString> &matrix()
{
    // The position is the kind that uses the host, the digit the kind that owns it: "0323" has SIT
    // on the PREXG host and the others on their own. A digit must name a kind that owns its host,
    // as 3 does here, because noteHost() may look an already mapped digit up again.
    static const QMap<QString, QString> roles = {
        { "imcenter", "0123" },           { "passport", "0123" },
        { "workbench-api", "0123" },      { "monitor-upload", "0323" },
        { "workbench-portal", "0122" },   { "log-submission", "0123" },
        { "workbench-menu", "0122" },     { "sso", "0223" },
        { "client-download", "0123" },    { "face-recognition", "0123" },
        { "calendar", "0122" },           { "online-office", "0123" },
        { "object-storage", "0222" },     { "office-automation", "0000" },
        { "enterprise-admin", "0122" },   { "verification-code", "0222" },
        { "mobile-passport", "0123" },    { "search-engine", "0000" },
        { "customer-service", "0123" },   { "honour-pages", "0133" },
        { "ticket-pages", "0111" },       { "mail-site", "0122" },
        { "screen-share", "0123" },       { "map-service", "0000" },
        { "map-service-second", "0000" }, { "popup-window", "0133" },
        { "popup-window-second", "0111" },
    };
    return roles;
}

// The roles of the bare-host entries that have a getter.
const QMap<QString, QString> &hostGetterRoles()
{
    static const QMap<QString, QString> getters = {
        { "getScreenShareHost", "screen-share" },
        { "getMapServiceHost", "map-service" },
        { "getMapServiceSecondHost", "map-service-second" },
    };
    return getters;
}

// The notes' departures from the matrix, by getter.
const QMap<QString, QString> &departures()
{
    static const QMap<QString, QString> getters = {
        { "getUrlIdsOauth20AuthorizeIm03", "0111" }, // note 1: SIT passport in PRE and PREXG
        { "getUrlIdsToolAuthorizeEncoded", "0133" }, // note 1: PREXG passport in PRE
        { "getUrlLxdownload", "0122" }, // note 3
        { "getUrlUpdatesPCPlugin", "0000" }, // note 3
        { "getUrlWdRoot", "0122" }, // note 4
        { "getUrlLumexImPortal", "0000" }, // note 5
    };
    return getters;
}

// How a deeper URL is written inside its parent: percent-encoded with upper-case hex digits,
// encoded with lower-case ones while %1 to %9 stay as they are, or not encoded.
enum class Encoding { Upper, LowerKeepingPlaceholders, Plain };

// What one layer of a nested URL must look like: its role, and for each kind the host's owner and
// the scheme, then the text after the host.
struct Level
{
    const char *role;
    const char *hostKinds; // as in the matrix; "-" where the kind has no such level
    // Comma-separated, one per kind in order. A kind without this level still needs a filler such
    // as "-", or the later schemes would move up a place.
    const char *schemes;
    // After the host: "{}" is the deeper level, "$HOST" this level's host and
    // "$ID" the mail site's client id.
    const char *text;
};

// The levels run from the outermost URL inwards. Each but the last holds one "{}", which is where
// the next level is found; "$ID" has to stand before it, since checkNested() reads the captures in
// that order.
struct Nested
{
    const char *getter;
    Encoding encoding;
    QVector<Level> levels;
};

// PRE, the third kind, is the one on plain http.
const char kRule[] = "https,https,http,https";
const char kAllHttps[] = "https,https,https,https";
const char kAllHttp[] = "http,http,http,http";

// The host digits belong to the level, not to the role, and may differ from the matrix:
// enterprise-admin is "0122" there but "0111" inside getUrlIdsLoginEadmin, where PRE and PREXG use
// the SIT host.
const QVector<Nested> &nestedUrls()
{
    static const QVector<Nested> urls = {
        { "getUrlIdsOauth20AuthorizeIm03",
          Encoding::Upper,
          { { "passport", "0111", kRule,
              "/ids/oauth20/authorize?client_id=im_03&response_type=code&redirect_uri={}" },
            { "sso", "0111", kAllHttps, "/ids/login?oauth_provider=ImProvider&state={}" },
            { "ticket-pages", "0111", "https,http,http,http", "/auth?targetUrl={}" },
            { "ticket-pages", "0111", "https,http,http,http",
              "/lumex-work-pc/index.html#/chooseType" } } },
        { "getUrlIdsOauth20AuthorizeIm03Sendto",
          Encoding::Upper,
          { { "passport", "0-23", "https,-,http,https",
              "/ids/oauth20/authorize?client_id=im_03&response_type=code&redirect_uri={}" },
            { "sso", "0-23", kAllHttps, "/ids/login?oauth_provider=ImProvider&state={}" },
            { "online-office", "0-22", kAllHttp, "/api/uedtool/auth?targetUrl={}" },
            { "online-office", "0-22", kAllHttp, "/#/im/sendto?sessionId=" } } },
        { "getUrlMobileIdsOauth20AuthorizeIm01",
          Encoding::Upper,
          { { "mobile-passport", "0123", kRule,
              "/ids/oauth20/authorize?client_id=im_01&response_type=code&redirect_uri={}" },
            { "passport", "0123", kAllHttps, "/ids/login?oauth_provider=SopProvider&state={}" },
            { "passport", "0123", kAllHttps,
              "/ids/bind/loginSuccess?rememberMe=true&sourceType=pc" } } },
        { "getUrlIdsOauth20AuthorizeAppClient",
          Encoding::LowerKeepingPlaceholders,
          { { "passport", "0123", kRule,
              "/ids/oauth20/authorize?client_id=$ID&response_type=code&redirect_uri={}" },
            { "mail-site", "0122", kAllHttps,
              "/kemweb-mail/tovaneImCallBack.htm?oauth_provider=SsoProvider&targetUrl=https://$HOST"
              "&imUserIds=%1&clientType=1&draftType=IMDraft" } } },
        { "getUrlIdsOauth20AuthorizeAppClient2",
          Encoding::Upper,
          { { "passport", "0123", kRule,
              "/ids/oauth20/authorize?client_id=$ID&response_type=code&redirect_uri={}" },
            { "mail-site", "0122", kAllHttps,
              "/kemweb-mail/"
              "tovaneImCallBack.htm?oauth_provider=SsoProvider&clientType=1&state={}" },
            { "mail-site", "0122", kAllHttps, "/kemweb-mail/tovaneImCallBack.htm&targetUrl={}" },
            { "mail-site", "0122", kAllHttps, "/kemweb-mail/tovaneImCallBack.htm" } } },
        { "getUrlIdsToolAuthorize",
          Encoding::Plain,
          { { "passport", "0123", kRule, "/ids/tool/authorize?redirect_uri={}" },
            { "passport", "0123", kRule, "/ids/login?state={}" },
            { "customer-service", "0123", kRule, "/imcsp-web/auth?targetUrl={}" },
            { "customer-service", "0123", kRule, "/imcsp-web" } } },
        { "getUrlIdsToolAuthorizeEncoded",
          Encoding::Upper,
          { { "passport", "0133", kAllHttps, "/ids/tool/authorize?redirect_uri={}" },
            { "passport", "0133", kAllHttps, "/ids/login?state={}" },
            { "honour-pages", "0133", kAllHttps, "/honor-web/auth?targetUrl={}" },
            { "honour-pages", "0133", kAllHttps, "/#/" } } },
        { "getUrlIdsLoginEadmin",
          Encoding::Upper,
          { { "passport", "0123", kRule, "/ids/login?service={}&loginTheme=eadmin-web" },
            { "enterprise-admin", "0111", "https,https,http,http",
              "/eadmin-web/auth?targetUrl={}" },
            { "enterprise-admin", "0111", "https,https,http,http",
              "/eadmin-web/vcard/getOrgMgmt.do" } } },
        { "getUrlIdsLoginEadmin2",
          Encoding::Upper,
          { { "passport", "0123", kRule, "/ids/login?service={}&loginTheme=eadmin-web" },
            { "enterprise-admin", "0122", "https,https,http,http",
              "/eadmin-web/auth?targetUrl={}" },
            { "enterprise-admin", "0122", "https,https,http,http",
              "/eadmin-web/login/login.do" } } },
    };
    return urls;
}

// Gives the role that serves a path. "ids" and "root" are provisional answers, which deriveRoles()
// replaces once it can compare hosts; an empty result means that no role is known for the path. No
// prefix here is the start of another, so the order of the rows does not matter, and a new row
// should keep it so.
QString roleByPath(const QString &rest)
{
    static const struct
    {
        const char *prefix;
        const char *role;
    } prefixes[] = {
        { "/center/", "imcenter" },
        { "/honor/", "imcenter" },
        { "/res/", "imcenter" },
        { "/ids/", "ids" }, // passport, single sign-on or mobile passport: told by hosts
        { "/mdmobile-admin/", "workbench-api" },
        { "/ewpMobileAdmin/myMenu/", "workbench-menu" },
        { "/ewpMobile/", "workbench-portal" },
        { "/monitor-web/log/", "log-submission" },
        { "/frpm/recognition/", "face-recognition" },
        { "/pclogin/", "client-download" },
        { "/lxdownload.html", "client-download" },
        { "/updates/", "client-download" },
        { "/mobile/", "client-download" },
        { "/calendar/", "calendar" },
        { "/#/main", "calendar" },
        { "/#/im/copyto", "online-office" },
        { "/lumex/", "object-storage" },
        { "/eadmin-web", "enterprise-admin" },
        { "/vcs/", "verification-code" },
    };
    // Matches a single file name directly under the root, such as "/webSDK.gif" or
    // "/httpSampling.gif"; at least one character must stand before "SDK".
    static const QRegularExpression beacon(QStringLiteral("^/(\\w+SDK\\w*|httpSampling)\\.gif$"));
    if (rest.isEmpty())
        return QStringLiteral("root"); // online-office, office automation or search engine
    for (const auto &p : prefixes) {
        if (rest.startsWith(QLatin1String(p.prefix)))
            return QString::fromLatin1(p.role);
    }
    if (beacon.match(rest).hasMatch())
        return QStringLiteral("monitor-upload");
    return QString();
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

// One URL entry of the registry during the check. The arrays are indexed by kind; `role` stays
// empty until deriveRoles() fills it, and `getter` is empty for an entry that has none.
struct HostCheck::UrlEntry
{
    int index = 0;
    QString getter;
    QString values[4];
    UrlParts parts[4];
    QString role;
};

UrlParts splitUrl(const QString &url)
{
    UrlParts parts;
    const int sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0)
        return parts;
    parts.scheme = url.left(sep);
    int end = sep + 3;
    while (end < url.size() && !QStringLiteral("/:?#").contains(url.at(end)))
        ++end;
    parts.host = url.mid(sep + 3, end - sep - 3);
    if (end < url.size() && url.at(end) == QLatin1Char(':')) {
        int digits = end + 1;
        while (digits < url.size() && url.at(digits).isDigit())
            ++digits;
        parts.port = url.mid(end + 1, digits - end - 1);
        end = digits;
    }
    parts.rest = url.mid(end);
    return parts;
}

// Encodes everything but ASCII letters, digits, "-", "." and "_". With lower case and placeholders
// kept, "a=%1" becomes "a%3d%1"; with neither, it becomes "a%3D%251". The text should hold no
// character above 0xFF, as one would give more than two hex digits.
QString percentEncode(const QString &text, bool lowerCase, bool keepPlaceholders)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        // Tested before the general case, which would turn the "%" of a placeholder into "%25".
        if (keepPlaceholders && c == '%' && i + 1 < text.size()
            && text.at(i + 1) >= QLatin1Char('1') && text.at(i + 1) <= QLatin1Char('9')) {
            out += text.mid(i, 2);
            ++i;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '-' || c == '.' || c == '_') {
            out += QChar(c);
        } else {
            // Padded to two digits, so a line feed becomes "%0a" and not "%a".
            const QString hex = QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0'));
            out += QLatin1Char('%') + (lowerCase ? hex : hex.toUpper());
        }
    }
    return out;
}

// Undoes one layer of encoding: "%252F" becomes "%2F", not "/". Each escape gives the one
// character with that code; bytes are not joined as UTF-8.
QString percentDecode(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied as it is, which is how the "%1" in
        // "%1&clientType" survives decoding.
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() && isHex(text.at(i + 1))
            && isHex(text.at(i + 2))) {
            out += QChar(text.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// Bare hosts are filed while the table is read; URL entries are collected first, because their
// roles can only be settled by comparing them with one another.
HostCheck::HostCheck()
{
    QVector<UrlEntry> urlEntries;
    for (int i = 0; i < EndpointRegistry::entryCount; ++i) {
        const EndpointRegistry::Entry &entry = EndpointRegistry::entries[i];
        if (entry.kind == EndpointRegistry::ValueKind::Host) {
            for (int kind = 0; kind < 4; ++kind)
                m_allHosts << entry.value(kind);
            if (entry.getters[0]) {
                const QString getter = QString::fromLatin1(entry.getters[0]);
                // A getter missing from hostGetterRoles() serves as its own role name. The matrix
                // has no row for such a name, so each kind's host is filed under that kind.
                for (int kind = 0; kind < 4; ++kind)
                    noteHost(hostGetterRoles().value(getter, getter), kind, entry.value(kind),
                             getter, m_sharingErrors);
                continue;
            }
            // The two bare server hosts: each one name for all four kinds.
            const QString role = m_hosts.contains(qMakePair(QStringLiteral("bare-server"), 0))
                ? QStringLiteral("bare-server/second")
                : QStringLiteral("bare-server");
            // One key is enough, as the host is the same for the four kinds. The "/second" suffix
            // keeps the two apart in the map, while checkSharing() cuts it off again and so
            // requires the two hosts to differ.
            m_hosts.insert(qMakePair(role, 0), entry.value(0));
            for (int kind = 1; kind < 4; ++kind) {
                if (entry.value(kind) != entry.value(0))
                    m_sharingErrors << QStringLiteral("%1 differs between kinds").arg(role);
            }
            continue;
        }
        if (entry.kind != EndpointRegistry::ValueKind::Url)
            continue;
        UrlEntry url;
        url.index = i;
        url.getter = QString::fromLatin1(entry.getters[0] ? entry.getters[0] : "");
        for (int kind = 0; kind < 4; ++kind) {
            url.values[kind] = entry.value(kind);
            url.parts[kind] = splitUrl(url.values[kind]);
            m_allHosts << url.parts[kind].host;
        }
        urlEntries << url;
    }
    // The order matters: checkSharing() takes its matrix row from the role that deriveRoles()
    // sets, and it files the hosts that checkNested() then compares the inner URLs with.
    deriveRoles(urlEntries);
    checkSharing(urlEntries);
    checkNested(urlEntries);
    // Roles that only the role table carries (no entry names them): the
    // popup allow list's.
    for (int row = 0; row < EndpointRegistry::roleHostCount; ++row) {
        const EndpointRegistry::RoleHosts &roleHosts = EndpointRegistry::roleHosts[row];
        const QString role = QString::fromLatin1(roleHosts.role);
        if (!role.startsWith(QLatin1String("popup-window")))
            continue;
        for (int kind = 0; kind < 4; ++kind) {
            m_allHosts << QString::fromLatin1(roleHosts.hosts[kind]);
            noteHost(role, kind, QString::fromLatin1(roleHosts.hosts[kind]), role,
                     m_sharingErrors);
        }
    }
    // Hosts were added from bare entries, URLs, nested levels and the popup rows, so the same one
    // can be listed many times until here.
    m_allHosts.removeDuplicates();
}

// `kind` must be the owner of the host. For "sso" with the row "0223", asking for SIT gives an
// empty string, because the host SIT uses is filed under PRE.
QString HostCheck::host(const QString &role, int kind) const
{
    return m_hosts.value(qMakePair(role, kind));
}

QStringList HostCheck::allHosts() const
{
    return m_allHosts;
}

// Works in two rounds. The first sets what the path alone can tell and collects the hosts of two
// telltale pages; the second uses them to settle "ids" and "root". One round would not do, since a
// telltale page may come after the entries that depend on it.
void HostCheck::deriveRoles(QVector<UrlEntry> &entries)
{
    auto hostsOf = [](const UrlEntry &e) {
        // The hosts of the four kinds are compared together, so two roles are told apart even if
        // they share a host in some of the kinds.
        return QStringList { e.parts[0].host, e.parts[1].host, e.parts[2].host, e.parts[3].host };
    };
    QStringList ssoHosts;
    QString copytoHost;
    for (UrlEntry &e : entries) {
        e.role = roleByPath(e.parts[PRD].rest);
        if (e.role.isEmpty())
            m_sharingErrors << QStringLiteral("no role serves %1").arg(e.values[PRD]);
        if (e.parts[PRD].rest == QLatin1String("/ids/needVerifyCode"))
            ssoHosts = hostsOf(e); // the one path only the single-sign-on host serves
        if (e.parts[PRD].rest == QLatin1String("/#/im/copyto"))
            copytoHost = e.parts[PRD].host;
    }
    // Counts the entries without a path for each production host. The online-office host is left
    // out, as it is recognised by the copy-to page instead.
    QMap<QString, int> rootHosts;
    for (const UrlEntry &e : entries) {
        if (e.role == QLatin1String("root") && e.parts[PRD].host != copytoHost)
            ++rootHosts[e.parts[PRD].host];
    }
    for (UrlEntry &e : entries) {
        if (e.role == QLatin1String("ids")) {
            // The client id is looked at before the hosts, so such an entry is mobile-passport
            // wherever it is hosted. If no entry had the needVerifyCode path, `ssoHosts` is empty,
            // equals no list of four, and the remaining entries become passport.
            if (e.parts[PRD].rest.contains(QLatin1String("client_id=im_01")))
                e.role = QStringLiteral("mobile-passport");
            else if (hostsOf(e) == ssoHosts)
                e.role = QStringLiteral("sso");
            else
                e.role = QStringLiteral("passport");
        } else if (e.role == QLatin1String("root")) {
            // The online-office root shares the copy-to page's production host;
            // office automation has two entries on one host, the search engine one.
            if (e.parts[PRD].host == copytoHost)
                e.role = QStringLiteral("online-office");
            else if (rootHosts.value(e.parts[PRD].host) == 2)
                e.role = QStringLiteral("office-automation");
            else
                e.role = QStringLiteral("search-engine");
        }
        // Counted only now, when the provisional roles are gone. An entry that no role serves is
        // counted under the empty name.
        ++m_entriesPerRole[e.role];
    }
}

// The first host filed for a role and owner becomes the reference. A later one that differs is
// reported in `errors` with both hosts, and the reference stays, so the order of the calls decides
// which of the two is named as "elsewhere".
void HostCheck::noteHost(const QString &role, int kind, const QString &host, const QString &where,
                         QStringList &errors)
{
    // Keyed by the kind whose own host it is, so "SIT uses PRE's" lands on PRE.
    const QString spec = matrix().value(role);
    // For monitor-upload, "0323", kind 1 gives owner 3, so the SIT host must equal the one PREXG
    // uses. A role without a row owns its hosts kind by kind.
    const int owner = spec.isEmpty() ? kind : spec.at(kind).digitValue();
    const auto key = qMakePair(role, owner);
    const auto it = m_hosts.constFind(key);
    if (it == m_hosts.constEnd())
        m_hosts.insert(key, host);
    else if (it.value() != host)
        errors << QStringLiteral("%1: %2 host of %3 is %4, elsewhere %5")
                      .arg(where, QString::fromLatin1(kKindNames[owner]), role, host, it.value());
}

// Files the hosts of each URL entry under their owners, which reports kinds that should share a
// host but do not. Afterwards it looks for the opposite: owners that should differ but have the
// same host.
void HostCheck::checkSharing(const QVector<UrlEntry> &entries)
{
    for (const UrlEntry &e : entries) {
        const QString where = e.getter.isEmpty() ? e.values[PRD] : e.getter;
        // A departure listed for the getter replaces the role's row. If neither exists, the entry
        // is skipped: there is nothing to hold it against.
        const QString spec = departures().value(e.getter, matrix().value(e.role));
        if (spec.isEmpty())
            continue;
        for (int kind = 0; kind < 4; ++kind) {
            const QString &host = e.parts[kind].host;
            // These two hosts go under a name of their own, so noteHost() does not compare them
            // with the usual monitor-upload hosts. PRD and SIT take the normal way below.
            if (e.getter == QLatin1String("getUrlHttpSampling") && kind >= PRE) {
                // Note 2: PRE and PREXG upload their samples to a second pair.
                m_hosts.insert(qMakePair(QStringLiteral("monitor-upload/sampling"), kind), host);
                continue;
            }
            if (e.getter == QLatin1String("getUrlIdsOauth20AuthorizeIm03Sendto") && kind == SIT) {
                // SIT opens the online-office page itself, not a sign-in.
                if (e.values[SIT]
                    != QLatin1String("http://") + host + QLatin1String("/#/im/sendto"))
                    m_sharingErrors << QStringLiteral("%1: SIT value %2").arg(where, e.values[SIT]);
                noteHost(QStringLiteral("online-office"), SIT, host, where, m_sharingErrors);
                continue;
            }
            // Passes on the owner rather than the kind, so a departure takes effect: with "0111",
            // the PRE host is filed as SIT's and must equal it.
            noteHost(e.role, spec.at(kind).digitValue(), host, where, m_sharingErrors);
        }
    }

    // Where the matrix says "own", the host is one no other kind of the role uses.
    QMap<QString, QSet<QString>> seen;
    // The map has keys for owners only, so kinds that rightly share a host appear once and raise
    // no error here.
    for (auto it = m_hosts.constBegin(); it != m_hosts.constEnd(); ++it) {
        // The part after the slash is dropped, so "monitor-upload/sampling" is compared with the
        // hosts of "monitor-upload" as well.
        const QString base = it.key().first.section(QLatin1Char('/'), 0, 0);
        if (seen[base].contains(it.value()))
            m_sharingErrors << QStringLiteral("%1: %2 is the host of two kinds that should each "
                                              "have their own")
                                   .arg(it.key().first, it.value());
        seen[base].insert(it.value());
    }
}

// Follows each nested URL inwards for each kind: split it, check scheme, host and text, then take
// the "{}" part as the next URL. `clientId` is kept across the whole run, so the "$ID" of
// different getters and kinds must agree.
void HostCheck::checkNested(const QVector<UrlEntry> &entries)
{
    QString clientId;
    for (const Nested &nested : nestedUrls()) {
        const QString getter = QString::fromLatin1(nested.getter);
        // A getter that the registry no longer has is an error, so that a renamed entry cannot
        // drop out of the check unnoticed.
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const UrlEntry &e) { return e.getter == getter; });
        if (found == entries.end()) {
            m_nestedErrors << QStringLiteral("%1: no such entry").arg(getter);
            continue;
        }
        for (int kind = 0; kind < 4; ++kind) {
            // The outermost level decides for the whole chain: with "0-23", SIT is not unwrapped
            // at all.
            if (nested.levels.first().hostKinds[kind] == '-')
                continue;
            QString url = found->values[kind];
            for (int depth = 0; depth < nested.levels.size(); ++depth) {
                const Level &level = nested.levels.at(depth);
                const QString where = QStringLiteral("%1 %2 level %3")
                                          .arg(getter, QString::fromLatin1(kKindNames[kind]))
                                          .arg(depth + 1);
                const UrlParts parts = splitUrl(url);
                m_allHosts << parts.host;
                const QString scheme
                    = QString::fromLatin1(level.schemes).split(QLatin1Char(',')).at(kind);
                // A port is refused as well. After a failure the chain ends for this kind, since
                // the deeper levels cannot be relied on; the other kinds are still checked.
                if (parts.scheme != scheme || !parts.port.isEmpty()) {
                    m_nestedErrors
                        << QStringLiteral("%1: %2 is not %3://host").arg(where, url, scheme);
                    break;
                }
                // The level's digit goes through the matrix once more. For "sso" at "0111", PREXG
                // gives 1, and the row "0223" turns that into 2, so the host must be the one filed
                // for PRE.
                noteHost(QString::fromLatin1(level.role),
                         QString(QLatin1Char(level.hostKinds[kind])).toInt(), parts.host, where,
                         m_nestedErrors);

                // Escaping comes first, so that "?" and "." in the text stand for themselves. The
                // placeholders are therefore looked for in their escaped form.
                QString pattern = QRegularExpression::escape(QString::fromLatin1(level.text));
                pattern.replace(QLatin1String("\\{\\}"), QLatin1String("(.*)"));
                // The host is the one just split from this level, so a level that repeats its own
                // host in the text must repeat it exactly.
                pattern.replace(QLatin1String("\\$HOST"), QRegularExpression::escape(parts.host));
                pattern.replace(QLatin1String("\\$ID"), QLatin1String("([A-Za-z0-9._~-]+)"));
                // Anchored at both ends, so extra parameters before or after the expected text are
                // an error too.
                const QRegularExpressionMatch match
                    = QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'))
                          .match(parts.rest);
                if (!match.hasMatch()) {
                    m_nestedErrors << QStringLiteral("%1: %2 does not read %3")
                                          .arg(where, parts.rest, QString::fromLatin1(level.text));
                    break;
                }
                // "$ID", where present, is the first capture and moves the deeper level to the
                // second; otherwise the deeper level is the first.
                int group = 1;
                if (QByteArray(level.text).contains("$ID")) {
                    const QString id = match.captured(group++);
                    if (clientId.isEmpty())
                        clientId = id;
                    else if (id != clientId)
                        m_nestedErrors << QStringLiteral("%1: client id %2, elsewhere %3")
                                              .arg(where, id, clientId);
                }
                // The last level has no "{}", so there is no capture to go on with.
                if (depth + 1 == nested.levels.size())
                    break;
                const QString raw = match.captured(group);
                if (nested.encoding == Encoding::Plain) {
                    url = raw;
                    continue;
                }
                // Takes off one layer only. A URL two levels down is still encoded once after this
                // and is decoded on the next round: "%253A" becomes "%3A" here and ":" there.
                url = percentDecode(raw);
                const bool lower = nested.encoding == Encoding::LowerKeepingPlaceholders;
                // Decoding hides how the text was written, so it is encoded again and compared.
                // With upper case expected, "%3a" decodes to ":" but comes back as "%3A" and is
                // reported. The chain goes on after this error, as the decoded URL can still be
                // checked.
                if (percentEncode(url, lower, lower) != raw)
                    m_nestedErrors << QStringLiteral("%1: the deeper level is not encoded as "
                                                     "stated: %2")
                                          .arg(where, raw);
            }
        }
    }
}

} // namespace RegistryCheck

/*
 * Keeps the current login's passport values in memory and gives the application context a function
 * for reading the auth id. Request sessions fill the holder from their shared cookie jar, so
 * members and jar have to be emptied together.
 */
#include "core/cpassportloginserver.h"

#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "log/clogmanger.h"

namespace {

QString authIdOf(const CPassportLoginServer *holder)
{
    return holder->getAuthId();
}

// The values are secrets: a log line says only whether one is held.
const char *presence(const QString &value)
{
    return value.isEmpty() ? "empty" : "set";
}

} // namespace

CPassportLoginServer::CPassportLoginServer(QObject *parent)
    : QObject(parent)
{
    // The reader captures nothing and receives the holder on each call, so a further holder would
    // register the same function again.
    AppContext::registerAuthIdReader(authIdOf);
}

CPassportLoginServer::~CPassportLoginServer() = default;

void CPassportLoginServer::setAuthId(const QString &authId)
{
    if (!authId.isEmpty())
        m_authId = authId;
}

void CPassportLoginServer::setTGC(const QString &tgc)
{
    if (!tgc.isEmpty())
        m_tgc = tgc;
}

void CPassportLoginServer::setRemCookie(const QString &remCookie)
{
    if (!remCookie.isEmpty())
        m_remCookie = remCookie;
}

void CPassportLoginServer::ManualRefreshAuthID()
{
    IMLOG_DEBUG << "ManualRefreshAuthID authid =" << presence(m_authId)
                << ", TGC = " << presence(m_tgc) << ",ids_r = " << presence(m_remCookie);
    IMLOG_DEBUG << "CPassportLoginServer::ManualRefreshAuthID return direct.";
}

void CPassportLoginServer::UserOverdue()
{
    IMLOG_DEBUG << "CPassportLoginServer::UserOverdue return direct.";
}

void CPassportLoginServer::clear()
{
    m_authId.clear();
    m_tgc.clear();
    m_remCookie.clear();
    // A passport cookie left in the jar would be copied back into these members after the next
    // reply.
    CHttpSession::removePassportCookies();
}

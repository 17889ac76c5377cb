#include "constants/pluginlists.h"

#include "constants/serverurlregistry.h"

#include <QSettings>

namespace {
const char kPluginWhitelist[] =
    "TalkCore.dll,SlabCore.dll,SignInCore.dll,SignInPanel.dll,PeerCore.dll,PeerPanel.dll";
const char kDefaultMacPluginList[] =
    "libTalkCore.1.0.0.dylib,libSlabCore.1.0.0.dylib,libSignInCore.1.0.0.dylib,"
    "libSignInPanel.1.0.0.dylib,libPeerCore.1.0.0.dylib,libPeerPanel.1.0.0.dylib";
}

QString getPluginWhitelist()
{
    return QString::fromLatin1(kPluginWhitelist);
}

QString getMacPluginList()
{
    // An unquoted comma list reads back as a string list; a list of several
    // names converts to an empty text and so gives the built-in list.
    QString list = openAllUrlIni()->settings->value(QStringLiteral("/plugins/macdylib"), QVariant())
                       .toString();
    if (list.isEmpty())
        list = QString::fromLatin1(kDefaultMacPluginList);
    return list;
}

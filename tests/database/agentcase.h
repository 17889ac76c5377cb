#pragma once

// What the tests of the agent store share: a signed-in user with a fresh
// agentDataNew.db opened by the real opener, rows read back on a connection
// of their own (MessageCase::query) and the file's change counter.
#include "agent/dbagentmessage.h"
#include "basicinfocase.h"
#include "messagecase.h"

#include <QFileInfo>

namespace AgentCase {

using MessageCase::kUser;
const QString kAgentDir = QStringLiteral("agent1");

// Signs `kUser` in under `root` and opens the agent file of `agentDir` there.
inline std::unique_ptr<DBTestKit::Environment> open(const QString &root,
                                                    const QString &agentDir = kAgentDir)
{
    auto env = std::make_unique<DBTestKit::Environment>();
    DBTestKit::LogCapture::start(env->context());
    env->signIn(kUser, root);
    env->makePool();
    DBAgentMessage::openAgentDB(agentDir, root);
    if (!env->context()->getAgentDb())
        return nullptr;
    return env;
}

inline QString agentPath(const QString &root, const QString &agentDir = kAgentDir)
{
    return QFileInfo(root + QLatin1Char('/') + agentDir + QStringLiteral("/agentDataNew.db"))
        .absoluteFilePath();
}

// A chat's table as the tests name it in their own statements.
inline QString table(const QString &chatId)
{
    return DBSql::quoteIdentifier(QStringLiteral("agentMessage_") + chatId);
}

// A text message of a chat.
inline DBMessageSave message(const QString &chatId, const QString &rowId, const QString &messageId,
                             const QString &sequence = QString())
{
    return MessageCase::message(chatId, rowId, messageId, sequence);
}

} // namespace AgentCase

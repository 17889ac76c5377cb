// The agent file's file-state tables, served by the same code as
// basicInfo.db's, on the agent connection and with the agent's log texts.
#include "agent/dbagentmessage.h"
#include "basicinfo/files/dbfilestatetables.h"

namespace {

// One object serves all the forwarding methods below, so the table logic exists only once. It
// takes the two connection getters as functions, not open connections, so nothing here ties it to
// the thread or file that was current when it was built.
const DBFileStateTables &agentFileStates()
{
    // Built on the first call and kept until the program ends; C++ runs that construction once
    // even when several threads arrive together. The five log texts go by position: display status
    // save and update, file status save and update, receive status save. Swapping two would put
    // the wrong method name in the log.
    static const DBFileStateTables tables(
        &DBAgentMessage::getAgentDB, &DBAgentMessage::getAgentReadDB, false,
        { "DBAgentMessage::SaveFileDisplayStatusInfo-LOG_ERROR，数据库错误 : ",
          "DBAgentMessage::UpdateFileDisplayStatusInfo-LOG_ERROR，数据库错误 : ",
          "DBAgentMessage::SaveFileStatus-LOG_ERROR，数据库错误 : ",
          "DBAgentMessage::UpdateFileStatus-LOG_ERROR，数据库错误 : ",
          "DBAgentMessage::saveFileRecevieStatus-LOG_ERROR，数据库错误 : " });
    return tables;
}

} // namespace

bool DBAgentMessage::SaveFileDisplayStatusInfo(const QString &strMsgID, const QString &strStatus)
{
    return agentFileStates().saveDisplayStatus(strMsgID, strStatus);
}

bool DBAgentMessage::UpdateFileDisplayStatusInfo(const QString &msgId, const QString &status)
{
    return agentFileStates().updateDisplayStatus(msgId, status);
}

QString DBAgentMessage::getFileDisplayStatusInfo(const QString &msgId)
{
    return agentFileStates().displayStatus(msgId);
}

bool DBAgentMessage::isFileDisplayStatusInfoExist(const QString &msgId)
{
    return agentFileStates().hasDisplayStatus(msgId);
}

bool DBAgentMessage::SaveFileStatus(const QString &strFileID, int iStatusIndex, int iStatus)
{
    return agentFileStates().saveFileStatus(strFileID, iStatusIndex, iStatus);
}

bool DBAgentMessage::UpdateFileStatus(const QString &fileId, int statusIndex, int status)
{
    return agentFileStates().updateFileStatus(fileId, statusIndex, status);
}

int DBAgentMessage::getFileStatus(const QString &fileId, int statusIndex)
{
    return agentFileStates().fileStatus(fileId, statusIndex);
}

bool DBAgentMessage::isFileStatusExist(const QString &fileId)
{
    return agentFileStates().hasFileStatus(fileId);
}

bool DBAgentMessage::SaveVideoMessageInfo(const QString &strMsgID, const QString &strVideoUrl,
                                          const QString &strPicUrl, const QString &strVideoName,
                                          const QString &strPicName)
{
    // The sixth value is a null string because the agent's videoinfo has no duration to store.
    return agentFileStates().saveVideo(strMsgID, strVideoUrl, strPicUrl, strVideoName, strPicName,
                                       QString());
}

bool DBAgentMessage::getVideoMessageUrl(const QString &msgId, QString &videoUrl, QString &picUrl)
{
    // Both URLs come back through the reference parameters; the returned bool carries only the
    // outcome.
    return agentFileStates().videoUrls(msgId, videoUrl, picUrl);
}

bool DBAgentMessage::getVideoMessageName(const QString &msgId, QString &videoName, QString &picName)
{
    return agentFileStates().videoNames(msgId, videoName, picName);
}

bool DBAgentMessage::saveFileRecevieStatus(const QString &strFileID, const QString &strStatus)
{
    return agentFileStates().saveReceiveStatus(strFileID, strStatus);
}

bool DBAgentMessage::isFileRecevieStatusExist(const QString &fileId, const QString &status)
{
    // The id and the status are both part of the question, while isFileStatusExist() asks about
    // the id alone.
    return agentFileStates().hasReceiveStatus(fileId, status);
}

/*
 * Reads and writes a body with the single field agentSessionId, using the same key both ways so
 * that written text can be read back.
 */
#include "bodies/agentsessionmessagecontent.h"

#include "json/bodyjson.h"

bool AgentSessionMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, AgentSessionMessageContent &v) {
        v.agentSessionId = r.readText("agentSessionId");
        return true;
    });
}

QString AgentSessionMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["agentSessionId"] = BodyJson::text(agentSessionId);
    return BodyJson::write(root);
}

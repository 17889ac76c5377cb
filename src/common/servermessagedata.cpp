/*
 * Defines the defaulted construction, copying and destruction of ServerMessageData out of line;
 * copying is memberwise.
 */
#include "servermessagedata.h"

ServerMessageData::ServerMessageData() = default;
ServerMessageData::ServerMessageData(const ServerMessageData &other) = default;
ServerMessageData &ServerMessageData::operator=(const ServerMessageData &other) = default;
ServerMessageData::~ServerMessageData() = default;

/*
 * Compiles the struct's four defaulted special members once here, not in each including source.
 */
#include "messagecontentdata.h"

MessageContentData::MessageContentData() = default;
MessageContentData::MessageContentData(const MessageContentData &other) = default;
MessageContentData &MessageContentData::operator=(const MessageContentData &other) = default;
MessageContentData::~MessageContentData() = default;

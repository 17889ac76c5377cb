#pragma once

#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"

#include <QList>
#include <QString>

#include <json/value.h>

class CircleJsonValues;

// A topic object of a colleague-circle reply: "_id", "name", "desc",
// "partakeNum" (a negative count stored as 0) and "photoid"; the topics of a
// class add "recommended", "admin" and "property".
namespace CircleTopicReader {

enum Form { Plain, WithAdministration };

// `classifyId`, when given, is stored in every topic; otherwise the topics
// keep the default class "none".
TopicData read(CircleJsonValues &values, const Json::Value &topic, Form form,
               const QString *classifyId = nullptr);
void readList(CircleJsonValues &values, const Json::Value &topics, Form form,
              const QString *classifyId, QList<TopicData> *list);

// The administrators of a topic, "admin": objects of "userId" and "nickName".
QList<TopicAdmin> readAdmins(CircleJsonValues &values, const Json::Value &admins);

// The header of a topic's status list, read from "data": "name", "desc",
// "photoid", "topicPic", "admin" and "partakeNum" (only when given), with
// `topicId` as its id.
TopicData readHeader(CircleJsonValues &values, const Json::Value &data, const QString &topicId);

// The classes of "classifyList", and their topics in one flat list, each
// topic carrying the id of the class it is listed under.
void readClasses(CircleJsonValues &values, const Json::Value &classes,
                 QList<TopicClassData> *classList, QList<TopicData> *topics);

} // namespace CircleTopicReader

/*
 * Turns the JSON topic objects of a reply into TopicData and TopicClassData records, all through
 * one CircleJsonValues whose failure state the list readers consult. readClasses hands the topics
 * of a class to readList, which calls read for each one; read and readHeader both take
 * administrators from readAdmins. Output lists are only appended to, and a failure takes nothing
 * back, so a caller has to check values.failed() before relying on them.
 */
#include "circle/circletopicreader.h"

#include "circle/circlejsonvalues.h"

#include <algorithm>

namespace CircleTopicReader {

QList<TopicAdmin> readAdmins(CircleJsonValues &values, const Json::Value &admins)
{
    QList<TopicAdmin> list;
    for (const Json::Value &admin : admins) {
        TopicAdmin record;
        record.userId = values.text(admin, "userId");
        record.nickName = values.text(admin, "nickName");
        list.append(record);
    }
    return list;
}

TopicData read(CircleJsonValues &values, const Json::Value &topic, Form form,
               const QString *classifyId)
{
    TopicData record;
    record.topicId = values.numberText(topic, "_id");
    record.name = values.text(topic, "name");
    record.desc = values.text(topic, "desc");
    if (form == WithAdministration)
        record.recommended = values.number(topic, "recommended") == 1;
    record.partakeNum = std::max(0, values.number(topic, "partakeNum"));
    record.photoid = values.text(topic, "photoid");
    record.avatarPhotoId = record.photoid;
    // A Plain read never looks these keys up, so the record keeps its defaults for them.
    if (form == WithAdministration) {
        record.admins = readAdmins(values, values.array(topic, "admin"));
        record.property = values.number(topic, "property");
    }
    if (classifyId)
        record.classifyId = *classifyId;
    return record;
}

void readList(CircleJsonValues &values, const Json::Value &topics, Form form,
              const QString *classifyId, QList<TopicData> *list)
{
    // Counts the topics already there, since readClasses passes the same list for every class: 5
    // held and 3 coming reserve 8.
    list->reserve(list->size() + int(topics.size()));
    for (const Json::Value &topic : topics) {
        list->append(read(values, topic, form, classifyId));
        // Checked after the append, so the topic that failed is the last one in the list.
        if (values.failed())
            return;
    }
}

TopicData readHeader(CircleJsonValues &values, const Json::Value &data, const QString &topicId)
{
    TopicData header;
    header.topicId = topicId;
    header.name = values.text(data, "name");
    header.desc = values.text(data, "desc");
    header.photoid = values.text(data, "photoid");
    header.avatarPhotoId = header.photoid;
    header.topicPic = values.numberText(data, "topicPic");
    header.admins = readAdmins(values, values.array(data, "admin"));
    // A null count leaves the record's default in place, whereas read() asks for the number
    // regardless.
    const Json::Value &partakeNum = values.member(data, "partakeNum");
    if (!partakeNum.isNull())
        header.partakeNum = std::max(0, values.toNumber(partakeNum));
    return header;
}

void readClasses(CircleJsonValues &values, const Json::Value &classes,
                 QList<TopicClassData> *classList, QList<TopicData> *topics)
{
    for (const Json::Value &topicClass : classes) {
        TopicClassData record;
        record.classifyId = values.numberText(topicClass, "_id");
        record.name = values.text(topicClass, "name");
        // Appended before its topics are read, so a class whose topics fail is still in classList.
        classList->append(record);
        readList(values, values.array(topicClass, "topicList"), Plain, &record.classifyId, topics);
        if (values.failed())
            return;
    }
}

} // namespace CircleTopicReader

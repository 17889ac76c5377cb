/*
 * Fills a service-number record from the service's JSON or from a menu text. readJson() drives the
 * whole read: plain fields first, then the menu through readMenuArray() and, when present, the
 * customer-service channel through readChannelJson(). parseMenu() reaches the same menu reader
 * from text. Menu entries are appended to those the record already holds, while a channel is
 * replaced whole.
 */
#include "records/services/cservicenumdata.h"

#include "core/commonfun.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "pinyin/cchcharactertopp.h"

namespace {

const QLatin1String kServicePicture("Resources/images/FriendDetail/ic_portrait_server_90.png");

QString fullPinyin(const QString &text)
{
    return CChCharacterToPP::instance()->toPinyin(text, false);
}

} // namespace

void CServiceNumData::setServiceIcon(const QString &name)
{
    // The name and the path are set together, so readJson() goes through here instead of assigning
    // serviceicon itself.
    serviceicon = name;
    photoPath = name.isEmpty() || name == kServicePicture ? QString(kServicePicture)
                                                          : CommonFun::getHeadImagePath(name);
}

void CServiceNumData::readJson(const Json::Value &service)
{
    // Anything but an object leaves the record as it was.
    if (!service.isObject())
        return;
    JsonReader r(service);
    servicecode = r.readText("iServiceCode");
    name = r.readText("name");
    // Derived from the name, so the name has to be read first.
    namePY = fullPinyin(name);
    description = r.readText("description");
    setServiceIcon(r.readText("icon"));
    subtype = r.readInt("subType");
    issub = r.readBool("isSub");
    isInteractive = r.readBool("isInteractive");
    subject = r.readText("subject");
    contactWay = r.readText("contactWay");
    isFold = r.readBool("fold");
    readMenuArray(r.value("menuList"));
    status = r.readInt("status");
    version = r.readText("version");
    isOpenWaterMark = r.readBool("openWatermark");
    companyCode = r.readText("companyCode");
    // Depends on readMenuArray() having run above: the menu text is written once menuItems holds a
    // named entry. It is the whole list, including entries that were skipped for having no name.
    if (!menuItems.isEmpty())
        menu = JsonAccess::writeStyled(r.value("menuList"));
    if (r.has("channel"))
        readChannelJson(r.value("channel"));
}

void CServiceNumData::readChannelJson(const Json::Value &object)
{
    if (!object.isObject())
        return;
    JsonReader r(object);
    // Filled apart and assigned at the end, so no work group of an earlier channel remains.
    CSChannelData read;
    read.channelId = r.readText("id");
    read.channelName = r.readText("name");
    read.namePY = fullPinyin(read.channelName);
    read.welcome = r.readText("welcome");
    read.photoName = r.readText("photoName");
    // A channel the service sends is open.
    read.status = 1;
    read.version = r.readInt64("version");
    read.allowClose = r.readBool("agentCloseSession");
    read.allowOpen = r.readBool("agentOpenSession");
    read.isAgentFormExist = r.readBool("agentForm");
    read.isEnableRobot = r.readBool("enableRobot");
    read.robotNickName = r.readText("robotNickName");
    read.robotICon = r.readText("robotIcon");
    for (const Json::Value &element : r.readArray("workgroupList")) {
        if (!element.isObject())
            continue;
        JsonReader group(element);
        CSWorkGroupData workGroup;
        workGroup.workgroupId = group.readText("id");
        workGroup.workgroupName = group.readText("name");
        workGroup.welcome = group.readText("welcome");
        // Links the group to its channel by the id read above, not by a field of the group's own
        // JSON.
        workGroup.channelId = read.channelId;
        workGroup.status = -2;
        read.workGroups.append(workGroup);
    }
    channel = read;
}

void CServiceNumData::parseMenu(const QString &text)
{
    Json::Value parsed;
    // Text that does not parse changes neither menu nor menuItems.
    if (!JsonAccess::parse(text, &parsed))
        return;
    // Kept as received, before the shape is checked: a valid JSON text that is not an array still
    // becomes menu, but adds no items.
    menu = text;
    readMenuArray(parsed);
}

void CServiceNumData::readMenuArray(const Json::Value &list)
{
    if (!list.isArray())
        return;
    for (const Json::Value &element : list) {
        ServiceMenuItem item;
        item.readJson(element);
        // An entry without a name after reading is dropped; the others keep their order.
        if (!item.name.isEmpty())
            menuItems.append(item);
    }
}

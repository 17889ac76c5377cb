/*
 * Maps a location between its record and JSON, and picks the web address template of the map
 * service that its mapType names.
 */
#include "bodies/locationmessagecontent.h"

#include "constants/endpointregistry.h"
#include "json/bodyjson.h"

namespace {

// The prefix the program puts before every web address it turns into a link.
const QLatin1String kLinkPrefix("web://urllink//");

} // namespace

bool LocationMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, LocationMessageContent &v) {
        v.la = r.readDouble("la");
        v.lo = r.readDouble("lo");
        v.ad = r.readText("ad");
        v.mapType = r.readInt("mapType");
        return true;
    });
}

QString LocationMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["la"] = la;
    root["lo"] = lo;
    root["ad"] = BodyJson::text(ad);
    root["mapType"] = mapType;
    return BodyJson::write(root);
}

QString LocationMessageContent::mapUrlTemplate() const
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the free function.
    return ::mapUrlTemplate(mapType);
}

QString mapUrlTemplate(int mapType)
{
    // The names between @ signs stay in the result for the caller to fill in. Type 0 puts X before
    // Y and type 1 puts Y before X, so they must be replaced by name, not by position.
    switch (mapType) {
    case 0:
        return kLinkPrefix + QLatin1String("http://") + getMapServiceHost()
            + QLatin1String("/marker?location=@X@,@Y@&title=@TITLE@&content=@CONTENT@"
                            "&output=html");
    case 1:
        return kLinkPrefix + QLatin1String("https://") + getMapServiceSecondHost()
            + QLatin1String("/marker?position=@Y@,@X@&name=@TITLE@&src=mypage"
                            "&coordinate=gaode&callnative=0");
    default:
        // A type other than 0 and 1 has no template, which the caller sees as an empty string.
        return QString();
    }
}

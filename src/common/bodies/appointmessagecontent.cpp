#include "bodies/appointmessagecontent.h"

#include "json/bodyjson.h"

#include <optional>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

// An integer as it stands, a text by its decimal value; nothing for any
// other value.
std::optional<int> numberOrDecimal(const Json::Value &value)
{
    int number = 0;
    if (BodyJson::integerValue(value, &number))
        return number;
    if (value.isString())
        return BodyJson::decimalValue(value);
    return std::nullopt;
}

// A time sent as the decimal text (or number) of milliseconds since the epoch.
qint64 sentMsecs(JsonReader &r, const char *key)
{
    return r.readText(key).toLongLong();
}

} // namespace

bool AppointMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, AppointMessageContent &v) {
        // A type that is neither an integer nor a text keeps the live
        // broadcast and counts as no type.
        const std::optional<int> type = numberOrDecimal(r.value("tp"));
        v.tp = type.value_or(2);
        if (type == 2 && !r.readText("mId").isEmpty() && r.readText("rId").isEmpty())
            v.tp = 3;
        v.rt = numberOrDecimal(r.value("rt")).value_or(0);
        v.md = numberOrDecimal(r.value("md")).value_or(0);
        const bool live = v.tp == 2;
        v.id = r.readText(live ? "rId" : "mId");
        v.name = r.readText(live ? "rN" : "mN");
        const char *statusKey = live ? "rst" : "mst";
        if (r.has(statusKey))
            v.status = r.readInt(statusKey);
        v.s = r.readText("s");
        v.r = r.readText("r");
        v.ctr = r.readText("ctr");
        v.ctrN = r.readText("ctrN");
        const qint64 start = sentMsecs(r, "st");
        if (start > 0)
            v.st = BodyJson::localTimeText(start, kTimeFormat);
        const qint64 end = sentMsecs(r, "et");
        v.et = end > 0 ? BodyJson::localTimeText(end, kTimeFormat) : QStringLiteral("-1");
        v.cd = r.readInt64("cd");
        return true;
    });
}

QString AppointMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    const bool live = tp == 2;
    root[live ? "rId" : "mId"] = BodyJson::text(id);
    root[live ? "rN" : "mN"] = BodyJson::text(name);
    root["tp"] = BodyJson::text(QString::number(tp == 3 ? 2 : tp));
    root["rt"] = BodyJson::text(QString::number(rt));
    root["md"] = BodyJson::text(QString::number(md));
    root["s"] = BodyJson::text(s);
    root["r"] = BodyJson::text(r);
    root["ctr"] = BodyJson::text(ctr);
    root["ctrN"] = BodyJson::text(ctrN);
    if (!st.isEmpty())
        BodyJson::putLocalTimeMsecs(&root, "st", st);
    if (!et.isEmpty() && et != QLatin1String("-1"))
        BodyJson::putLocalTimeMsecs(&root, "et", et);
    return BodyJson::write(root);
}

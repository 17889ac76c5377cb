/*
 * Maps formatted text between its record and JSON. The public pair only opens and closes the JSON,
 * while the protected pair handles the keys, so a derived body can reuse them beside keys of its
 * own.
 */
#include "bodies/fonttextmessagecontent.h"

#include "json/bodyjson.h"

bool FontTextMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, FontTextMessageContent &v) {
        v.readFontKeys(r);
        return true;
    });
}

QString FontTextMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    writeFontKeys(&root);
    return BodyJson::write(root);
}

void FontTextMessageContent::readFontKeys(JsonReader &r)
{
    t = r.readText("t");
    ff = r.readText("ff");
    fs = r.readText("fs");
    cl = r.readText("cl");
    fw = r.readText("fw");
    st = r.readText("st");
    td = r.readText("td");
}

// Adds to the object it is given and leaves its other keys alone, so the caller must create the
// root and write it out.
void FontTextMessageContent::writeFontKeys(Json::Value *root) const
{
    (*root)["t"] = BodyJson::text(t);
    (*root)["ff"] = BodyJson::text(ff);
    (*root)["fs"] = BodyJson::text(fs);
    (*root)["cl"] = BodyJson::text(cl);
    (*root)["fw"] = BodyJson::text(fw);
    (*root)["st"] = BodyJson::text(st);
    (*root)["td"] = BodyJson::text(td);
}

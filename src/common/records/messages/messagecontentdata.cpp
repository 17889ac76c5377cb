/*
 * Turns the body of a service message into a title, content and links for display, and writes
 * parts of the record back as JSON. parse() goes by the first character: an opening brace means a
 * JSON notice, anything else is tried as XML. In a notice, tp decides which keys are read, and
 * kinds 20 to 37 go to a virtual-team reader that composes the sentences itself. The readers write
 * only the members their kind uses, so what the record held before stays and can enter the result.
 * The service info is a separate JSON text with its own reader and writer.
 */
#include "records/messages/messagecontentdata.h"

#include "core/commonfun.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "records/contacts/myprofiledata.h"
#include "xml/xmldomreader.h"

#include <QDomDocument>

namespace {

const QChar kQuote = QLatin1Char('"');

// Reads the keys of a notice: a value a member cannot take reads as empty
// text or 0 and reading goes on.
class NoticeKeys
{
public:
    explicit NoticeKeys(const Json::Value &root)
        : m_reader(root)
    { }

    QString text(const char *key) { return m_reader.readText(key); }
    int integer(const char *key) { return m_reader.readInt(key); }
    qint64 number(const char *key) { return m_reader.readInt64(key); }
    void take(const char *key, QString *member) { *member = text(key); }
    // The elements of an array that are objects; anything else gives none.
    QList<const Json::Value *> objects(const char *key)
    {
        // The list holds pointers, not copies, so it is good only while the parsed document is
        // alive.
        QList<const Json::Value *> list;
        for (const Json::Value &element : m_reader.readArray(key)) {
            if (element.isObject())
                list << &element;
        }
        return list;
    }
    const Json::Value &value(const char *key) const { return m_reader.value(key); }

private:
    JsonReader m_reader;
};

bool isMine(const QString &companyCode)
{
    // An empty code gets no special treatment here, so callers for whom a missing company differs
    // from a foreign one test for that first.
    return companyCode == CommonFun::getCompanyCode();
}

// "(" + code + ")" when there is a code.
QString inParentheses(const QString &code)
{
    return code.isEmpty() ? QString() : QLatin1Char('(') + code + QLatin1Char(')');
}

// The virtual-team link: the team id with further parts, each after "^".
// The link is built on `vti` itself, so both hold it afterwards.
void setTeamLink(MessageContentData *m, const QStringList &parts)
{
    // With "T7" in vti and the parts "C1" and "U9", both members end as "T7^C1^U9". An empty part
    // still adds its "^", so the parts after it keep their positions. The parts go after whatever
    // vti holds on entry, so it has to be read from the notice before this call where the kind
    // carries it.
    for (const QString &part : parts)
        m->vti += QLatin1Char('^') + part;
    m->hlink = m->vti;
}

// Who applied to join a team (kinds 34 and 35): a user of the own company
// by employee code, anyone else by company and mobile number.
QString applicant(NoticeKeys &k, MessageContentData *m, const QString &of)
{
    // Needs cc and nn in the record already. The result is nn(ec) for a user of the own company,
    // cn followed by `of` and nn(mb) for another company, and plain nn(mb) when cc is empty, in
    // which case cn is not read.
    if (!m->cc.isEmpty() && isMine(m->cc))
        return m->nn + QLatin1Char('(') + k.text("ec") + QLatin1Char(')');
    QString who;
    if (!m->cc.isEmpty()) {
        k.take("cn", &m->cn);
        who = m->cn + of;
    }
    return who + m->nn + QLatin1Char('(') + k.text("mb") + QLatin1Char(')');
}

void readVirtualTeam(int kind, NoticeKeys &k, MessageContentData *m)
{
    // Overwrites each listed member, whatever it held; a member that a kind does not list keeps
    // its earlier value. Several kinds below build on that.
    const auto take = [&k](std::initializer_list<std::pair<const char *, QString *>> keys) {
        for (const auto &key : keys)
            k.take(key.first, key.second);
    };
    const QString teamNotice = QStringLiteral("虚拟团队通知");
    switch (kind) {
    case 20:
        take({ { "uid", &m->uid },
               { "nn", &m->nn },
               { "cc", &m->cc },
               { "cn", &m->cn },
               { "vti", &m->vti },
               { "vtn", &m->vtn },
               { "cuid", &m->cuid },
               { "cec", &m->cec },
               { "cr", &m->cr },
               { "ccc", &m->ccc },
               { "ccn", &m->ccn } });
        // The company in ccc decides the wording: the own company means a colleague asks to create
        // the team, another one means that it invites one of our users.
        if (isMine(m->ccc)) {
            m->title = QStringLiteral("虚拟团队申请");
            m->content = m->cr + inParentheses(m->cec) + QStringLiteral("申请创建") + m->vtn
                + QStringLiteral("。");
        } else {
            m->title = QStringLiteral("虚拟团队邀请");
            m->content = m->ccn + QStringLiteral("的") + m->cr + QStringLiteral("邀请您企业的")
                + m->nn + QStringLiteral("加入") + m->vtn + QStringLiteral("。");
        }
        setTeamLink(m, { m->ccc, m->uid });
        break;
    case 21:
    case 22:
        take({ { "uid", &m->uid },
               { "nn", &m->nn },
               { "cc", &m->cc },
               { "cn", &m->cn },
               { "vtn", &m->vtn },
               { "cuid", &m->cuid },
               { "ccc", &m->ccc } });
        m->title = QString();
        // Kind 22 reads as a refused creation whatever ccc says; only kind 21 tells a refused
        // creation from a refused invitation.
        if (kind == 22)
            m->content = QStringLiteral("您创建") + kQuote + m->vtn + kQuote
                + QStringLiteral("的申请已经被本企业管理员拒绝。");
        else if (isMine(m->ccc))
            m->content = QStringLiteral("您创建") + m->vtn
                + QStringLiteral("的申请已经被本企业管理员拒绝。");
        else
            m->content = QStringLiteral("您邀请") + m->cn + QStringLiteral("的") + m->nn
                + QStringLiteral("加入") + m->vtn
                + QStringLiteral("的申请已经被该企业管理员拒绝。");
        break;
    case 23:
        // Reads no team id: the link uses the one the record holds.
        take({ { "uid", &m->uid },
               { "nn", &m->nn },
               { "cc", &m->cc },
               { "cn", &m->cn },
               { "vtn", &m->vtn },
               { "cuid", &m->cuid },
               { "cr", &m->cr },
               { "ccc", &m->ccc },
               { "ccn", &m->ccn } });
        // The order of the tests matters. A foreign cc means that the user invited someone from
        // outside; failing that, a foreign ccc means that the user was invited by another company;
        // with both from the own company it is a team the user created.
        if (!isMine(m->cc)) {
            m->title = teamNotice;
            m->content = QStringLiteral("您邀请") + m->cn + QStringLiteral("的") + m->nn
                + QStringLiteral("加入") + m->vtn
                + QStringLiteral("的申请已经被该企业管理员审核通过，快去通讯录-虚拟团队看看吧。");
            setTeamLink(m, { m->ccc });
        } else if (!isMine(m->ccc)) {
            m->title = teamNotice;
            m->content = m->ccn + QStringLiteral("的") + m->cr + QStringLiteral("邀请您加入")
                + m->vtn
                + QStringLiteral("的申请已经被本企业管理员审核通过，快去通讯录-虚拟团队看看吧。");
            setTeamLink(m, { m->ccc });
        } else {
            m->title = QString();
            m->content = QStringLiteral("您创建") + m->vtn
                + QStringLiteral("的申请已经被本企业管理员审核通过。");
            // Drops a link left from earlier, where the two branches above replace it.
            m->hlink = QString();
        }
        break;
    case 24:
        // The inviter comes as a user: name, company code and company name.
        take({ { "uid", &m->uid },
               { "nn", &m->cr },
               { "cc", &m->ccc },
               { "cn", &m->ccn },
               { "cec", &m->cec },
               { "vti", &m->vti },
               { "vtn", &m->vtn } });
        // Read as text and then converted, so text that is not a whole number gives 0.
        m->au = k.text("au").toInt();
        m->title = QStringLiteral("虚拟团队邀请");
        if (!isMine(m->ccc))
            m->content
                = m->ccn + QStringLiteral("的") + m->cr + QStringLiteral("邀请您加入") + m->vtn;
        else
            m->content = m->cr + inParentheses(m->cec) + QStringLiteral("邀请您加入") + m->vtn;
        setTeamLink(m, { m->ccc, m->uid });
        break;
    case 25:
        take({ { "uid", &m->uid },
               { "nn", &m->nn },
               { "cc", &m->cc },
               { "cn", &m->cn },
               { "vti", &m->vti },
               { "vtn", &m->vtn } });
        m->title = QString();
        // An empty ccc takes the same wording as the own company, without a company name.
        if (m->ccc.isEmpty() || isMine(m->ccc))
            m->content = QStringLiteral("您邀请") + m->nn + QStringLiteral("加入") + m->vtn
                + QStringLiteral("的申请已经被拒绝。");
        else
            m->content = QStringLiteral("您邀请") + m->ccn + QStringLiteral("的") + m->nn
                + QStringLiteral("加入") + m->vtn + QStringLiteral("的申请已经被拒绝。");
        break;
    case 26:
    case 28:
        take({ { "vti", &m->vti }, { "vtn", &m->vtn } });
        m->title = QString();
        m->content = kind == 26 ? QStringLiteral("您已被移出") + m->vtn
                                : m->vtn + QStringLiteral("已解散！");
        break;
    case 27:
        take({ { "uid", &m->uid },
               { "nn", &m->nn },
               { "cc", &m->cc },
               { "cn", &m->cn },
               { "vti", &m->vti },
               { "vtn", &m->vtn } });
        m->title = QString();
        // Without a company code the prefix is left out and the sentence starts with nn.
        m->content = (m->cc.isEmpty() ? QString() : m->cn + QStringLiteral("的")) + m->nn
            + QStringLiteral("退出了") + m->vtn;
        break;
    case 29:
    case 30:
        // Read no company code: the link uses the one the record holds.
        take({ { "vti", &m->vti }, { "vtn", &m->vtn }, { "nn", &m->nn } });
        m->title = teamNotice;
        if (kind == 29)
            m->content = QStringLiteral("您已被") + m->nn + QStringLiteral("添加到") + m->vtn
                + QStringLiteral("虚拟团队，快去通讯录-虚拟团队看看吧。");
        else
            m->content = m->nn + QStringLiteral("同意加入") + m->vtn
                + QStringLiteral("，快去通讯录-虚拟团队看看吧。");
        setTeamLink(m, { m->ccc });
        break;
    case 31:
    case 32:
    case 33:
        take({ { "vti", &m->vti }, { "vtn", &m->vtn }, { "nn", &m->nn } });
        m->title = QString();
        if (kind == 31)
            m->content
                = m->nn + QStringLiteral("已将") + m->vtn + QStringLiteral("管理权限转移给您。");
        else if (kind == 32)
            m->content = m->nn + QStringLiteral("已将您设为") + m->vtn
                + QStringLiteral("的管理员，您可以去通讯录—虚拟团队添加或删除成员。");
        else
            m->content
                = m->nn + QStringLiteral("已取消您在") + m->vtn + QStringLiteral("的管理权限。");
        break;
    case 34: {
        take({ { "vti", &m->vti },
               { "vtn", &m->vtn },
               { "uid", &m->uid },
               { "nn", &m->nn },
               { "cc", &m->cc } });
        m->au = k.text("au").toInt();
        // These three are not stored in members of their own; they go only into the link below.
        const QString uuid = k.text("uuid");
        const QString info = k.text("info");
        const QString id = k.text("id");
        m->title = QStringLiteral("虚拟团队申请");
        m->content = applicant(k, m, QStringLiteral("的")) + QStringLiteral("申请加入") + m->vtn;
        // The finished link is vti, cc, uid, uuid, content, info and id, in this order. The
        // composed sentence is one of the parts, so the content must be complete before this call.
        setTeamLink(m, { m->cc, m->uid, uuid, m->content, info, id });
        break;
    }
    case 35: {
        take({ { "vti", &m->vti }, { "vtn", &m->vtn }, { "cc", &m->cc }, { "nn", &m->nn } });
        const QString sharerCompany = k.text("scc");
        const QString sharerName = k.text("snn");
        const QString who = applicant(k, m, QStringLiteral("企业的"));
        QString sharer;
        // The sharer takes one of three forms: a user of the own company by employee code, or just
        // 我 when that code is the user's own; a user of another company by company name and smb;
        // and, with no company code given, by name and smb alone.
        if (!sharerCompany.isEmpty() && isMine(sharerCompany)) {
            const QString code = k.text("sec");
            const QString own = CommonFun::getMyFriendData().card.employeeCode;
            sharer = code == own ? QStringLiteral("我")
                                 : sharerName + QLatin1Char('(') + code + QLatin1Char(')');
        } else if (!sharerCompany.isEmpty()) {
            sharer = k.text("scn") + QStringLiteral("企业") + sharerName + QLatin1Char('(')
                + k.text("smb") + QLatin1Char(')');
        } else {
            sharer = sharerName + QLatin1Char('(') + k.text("smb") + QLatin1Char(')');
        }
        m->title = QString();
        m->content = who + QStringLiteral("通过扫描") + sharer + QStringLiteral("分享的二维码加入")
            + kQuote + m->vtn + kQuote + QStringLiteral("虚拟团队");
        break;
    }
    case 36:
        take({ { "vti", &m->vti }, { "vtn", &m->vtn } });
        m->title = teamNotice;
        m->content = QStringLiteral("您加入") + kQuote + m->vtn + QStringLiteral("虚拟团队")
            + kQuote + QStringLiteral("的申请已经审核通过，快去通讯录-虚拟团队去查看吧！");
        // The link is the bare team id here, with no "^" parts, and vti stays as it was read.
        m->hlink = m->vti;
        break;
    case 37:
        take({ { "vti", &m->vti }, { "vtn", &m->vtn } });
        m->title = QString();
        m->content = QStringLiteral("您加入") + kQuote + m->vtn + QStringLiteral("虚拟团队")
            + kQuote + QStringLiteral("的申请已经被管理员拒绝");
        break;
    }
    // Every case breaks out to this line, so fd is cleared for all the team kinds; the branch for
    // unsupported kinds does the same for itself.
    m->fd = false;
}

// Takes the short JSON keys; readServiceXml() fills the same six texts from longer element names,
// such as "hlink" for "hlk", but sets no w or h. A new text for items therefore has to be added in
// both places.
NoticeItem noticeItemOf(const Json::Value &element)
{
    NoticeKeys k(element);
    NoticeItem item;
    item.title = k.text("t");
    item.content = k.text("c");
    item.img = k.text("img");
    item.hlink = k.text("hlk");
    item.plink = k.text("plk");
    item.mlink = k.text("mlk");
    item.w = k.number("w");
    item.h = k.number("h");
    return item;
}

PicMessageContent pictureOf(const Json::Value &element)
{
    NoticeKeys k(element);
    PicMessageContent picture;
    picture.id = k.text("id");
    picture.fid = k.text("fid");
    picture.sz = k.number("sz");
    picture.w = k.number("w");
    picture.h = k.number("h");
    // Inside a picture the key is "type", although the member is tp like the notice's own kind.
    picture.tp = k.number("type");
    return picture;
}

QString childText(const QDomElement &parent, const QString &name)
{
    // A missing child gives a null element, whose text is empty, so an absent element reads as
    // empty text and needs no check by the caller. Only direct children are searched.
    return parent.firstChildElement(name).text();
}

} // namespace

MessageContentData::MessageContentData() = default;
MessageContentData::MessageContentData(const MessageContentData &other) = default;
MessageContentData &MessageContentData::operator=(const MessageContentData &other) = default;
MessageContentData::~MessageContentData() = default;

void MessageContentData::parse(const QString &body)
{
    // Nothing is trimmed first: a body with a space before the brace goes to the XML reader, which
    // does not find its root element at the start and keeps the body as plain text.
    if (body.startsWith(QLatin1Char('{')))
        readNoticeJson(body);
    else
        readServiceXml(body);
}

void MessageContentData::readNoticeJson(const QString &body)
{
    Json::Value root;
    if (!JsonAccess::parse(body, &root)) {
        // A body that does not parse becomes a kind 1 notice with the whole body as its content,
        // so the user still sees what arrived.
        tp = QStringLiteral("1");
        content = body;
        return;
    }
    if (!root.isObject())
        return;
    NoticeKeys k(root);
    // The kind may come as the number 2 or the text "2"; both are stored as text, so the
    // comparisons below need only one form. With any other type, or no tp at all, the record keeps
    // the kind it had.
    const Json::Value &kind = k.value("tp");
    if (kind.isInt())
        tp = QString::number(kind.asInt());
    else if (kind.isString())
        tp = k.text("tp");
    if (k.value("at").isString())
        at = k.text("at");

    bool isNumber = false;
    const int number = tp.toInt(&isNumber);
    if (tp == QLatin1String("1")) {
        k.take("t", &title);
        k.take("c", &content);
    } else if (tp == QLatin1String("2")) {
        k.take("t", &title);
        k.take("c", &content);
        k.take("img", &img);
        k.take("hlk", &hlink);
        k.take("plk", &plink);
        k.take("mlk", &mlink);
        w = k.number("w");
        h = k.number("h");
        k.take("lb", &label);
        // Items are added to those the record already holds: a notice with three items parsed
        // twice into one record gives six, so start from a fresh record. The pictures of kind 7
        // behave the same.
        for (const Json::Value *element : k.objects("items"))
            items.append(noticeItemOf(*element));
    } else if (tp == QLatin1String("3")) {
        k.take("fn", &fileName);
        k.take("obj", &objectId);
        duration = k.integer("du");
    } else if (tp == QLatin1String("5")) {
        // Set here and not read from the notice. readServiceInfo() replaces it when its srvType is
        // not 0, so the order of the two calls decides which status remains.
        status = 3;
        k.take("t", &title);
        k.take("c", &content);
        k.take("reqId", &reqId);
        k.take("hlk", &hlink);
        k.take("plk", &plink);
        k.take("mlk", &mlink);
    } else if (tp == QLatin1String("7")) {
        k.take("t", &title);
        k.take("c", &content);
        for (const Json::Value *element : k.objects("imgs"))
            imgs.append(pictureOf(*element));
        // Taken at the time of parsing, not from a key of the notice, so parsing the same body
        // later can give another stamp.
        monthStamp = CommonFun::getMonthStamp();
    } else if (tp == QLatin1String("11")) {
        k.take("s", &s);
        k.take("ak", &ak);
        k.take("rId", &rId);
        k.take("r", &r);
    } else if (isNumber && number >= 20 && number <= 37 && tp == QString::number(number)) {
        // Writing the number back and comparing it with tp admits only the plain form: "25" comes
        // here, while "025" also converts to 25 but ends in the unsupported branch.
        readVirtualTeam(number, k, this);
    } else {
        k.take("vti", &vti);
        k.take("vtn", &vtn);
        k.take("nn", &nn);
        title = QString();
        // Replaces whatever content the notice carried, while tp keeps the unknown kind.
        content = tr("unsupportedMessage");
        fd = false;
    }
}

void MessageContentData::readServiceXml(const QString &body)
{
    QDomDocument document;
    // The body must open with the root element itself, so it cannot carry a
    // document type with entities of its own.
    if (!body.startsWith(QLatin1String("<service>"))
        || !XmlDomReader::setContent(&document, body, QStringLiteral("a service message"))) {
        // Not a service document, so the body is taken as plain text; it still goes through the
        // escaping and link steps at the end.
        tp = QStringLiteral("1");
        content = body;
    } else {
        const QDomElement root = document.documentElement();
        tp = childText(root, QStringLiteral("type"));
        content = childText(root, QStringLiteral("content"));
        // A title already in the record wins over the one in the body.
        if (title.isEmpty())
            title = childText(root, QStringLiteral("title"));
        if (tp == QLatin1String("2")) {
            img = childText(root, QStringLiteral("img"));
            label = childText(root, QStringLiteral("label"));
            hlink = childText(root, QStringLiteral("hlink"));
            plink = childText(root, QStringLiteral("plink"));
            mlink = childText(root, QStringLiteral("mlink"));
            const QDomElement sub = root.firstChildElement(QStringLiteral("sub"));
            // Without a "sub" element the first lookup gives a null element and the loop does not
            // run. Item elements outside "sub" are not seen.
            for (QDomElement e = sub.firstChildElement(QStringLiteral("item")); !e.isNull();
                 e = e.nextSiblingElement(QStringLiteral("item"))) {
                NoticeItem item;
                item.title = childText(e, QStringLiteral("title"));
                item.content = childText(e, QStringLiteral("content"));
                item.img = childText(e, QStringLiteral("img"));
                item.hlink = childText(e, QStringLiteral("hlink"));
                item.plink = childText(e, QStringLiteral("plink"));
                item.mlink = childText(e, QStringLiteral("mlink"));
                items.append(item);
            }
        } else if (tp == QLatin1String("3")) {
            fileName = childText(root, QStringLiteral("fileName"));
            objectId = childText(root, QStringLiteral("objectId"));
            duration = childText(root, QStringLiteral("duration")).toInt();
        }
    }
    // The content is shown as rich text: what the sender wrote stays text,
    // and only the program's own links become markup.
    if (!content.isNull())
        content = content.toHtmlEscaped();
    // Escaping has to come before these steps: done after linkifyUrls(), it would turn the link
    // markup into visible text.
    CommonFun::spacesToNbsp(content);
    CommonFun::linkifyUrls(content, QString());
}

void MessageContentData::readServiceInfo(const QString &json)
{
    // Empty text resets srvType alone and leaves sc, businessCode and status as they were. Text
    // that is not a JSON object changes nothing, not even srvType.
    if (json.isEmpty()) {
        srvType = 0;
        return;
    }
    Json::Value root;
    if (!JsonAccess::parseObject(json, &root))
        return;
    JsonReader k(root);
    srvType = k.readInt("srvType");
    // A text without this key leaves the earlier sc in place.
    if (k.has("sc"))
        sc = k.readText("sc");
    // The last two keys count only with a nonzero srvType. With 0 the old values stay in the
    // record, but serviceInfoToJson() does not write them.
    if (srvType != 0) {
        businessCode = k.readText("businessCode");
        status = k.readInt("status");
    }
}

QString MessageContentData::serviceInfoToJson() const
{
    Json::Value root(Json::objectValue);
    root["srvType"] = srvType;
    root["sc"] = JsonAccess::fromText(sc);
    // Same test as in readServiceInfo(), so the two agree on the keys: two of them for srvType 0,
    // four otherwise.
    if (srvType != 0) {
        root["businessCode"] = JsonAccess::fromText(businessCode);
        root["status"] = status;
    }
    return JsonAccess::writeStyled(root);
}

QString MessageContentData::noticeToJson() const
{
    Json::Value root(Json::objectValue);
    // Goes out as a number, so a kind that is not a whole number is written as 0; readNoticeJson()
    // accepts the number form. Only the notice's own texts follow, which means that items,
    // pictures and sizes are lost in a round trip.
    root["tp"] = tp.toInt();
    root["t"] = JsonAccess::fromText(title);
    root["c"] = JsonAccess::fromText(content);
    root["img"] = JsonAccess::fromText(img);
    root["hlk"] = JsonAccess::fromText(hlink);
    root["plk"] = JsonAccess::fromText(plink);
    root["mlk"] = JsonAccess::fromText(mlink);
    return JsonAccess::writeFast(root);
}

// Index 0 stands for the notice's own head and 1 to items.size() for its items, so of three items
// index 3 takes items.at(2). An index outside that range gives a record with only sc and
// reservedInt copied; its kind and texts stay at their defaults.
MessageContentData MessageContentData::fromNoticeItem(const MessageContentData &notice, int index)
{
    MessageContentData item;
    item.sc = notice.sc;
    if (index == 0) {
        item.tp = notice.tp;
        item.title = notice.title;
        item.content = notice.content;
        item.img = notice.img;
        item.hlink = notice.hlink;
        item.plink = notice.plink;
        item.mlink = notice.mlink;
        item.se = notice.se;
    } else if (index >= 1 && index <= notice.items.size()) {
        const NoticeItem &source = notice.items.at(index - 1);
        item.tp = notice.tp;
        item.se = notice.se;
        item.title = source.title;
        item.content = source.content;
        item.img = source.img;
        item.hlink = source.hlink;
        item.plink = source.plink;
        item.mlink = source.mlink;
    }
    item.reservedInt = notice.reservedInt;
    return item;
}

QString noticeStatusText(const QString &status)
{
    // Empty or non-numeric text converts to 0, which has no case, so it gives a null text just
    // like an unknown number.
    switch (status.toInt()) {
    case 1:
        return MessageContentData::tr("agreed");
    case 2:
        return MessageContentData::tr("disagreed");
    case 3:
        return MessageContentData::tr("rejected");
    case 4:
        return MessageContentData::tr("approved");
    default:
        return QString();
    }
}

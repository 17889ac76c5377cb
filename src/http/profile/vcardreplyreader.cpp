/*
 * Turns the body of a vCard reply into an outcome, a code and a card, all within the constructor.
 * The code is settled first, then the shape of "data", and only a non-empty object reaches
 * readCard, which fills m_card in place. Unreadable input sets m_error and leaves m_outcome at its
 * initial value.
 */
#include "profile/vcardreplyreader.h"

#include "core/httpreplyreader.h"
#include "pinyin/cchcharactertopp.h"
#include "json/jsonreader.h"

#include <limits>

VcardReplyReader::VcardReplyReader(const QByteArray &body, const QString &ownCompanyCode)
{
    const HttpReplyReader reply(200, body);
    const HttpReplyReader::ResultCode code = reply.codeInt();
    if (!code.ok) {
        m_error = reply.isAnswered() ? code.error : reply.error();
        return;
    }
    // Checked before narrowing: with a 32-bit int, 4294967296 would typically become 0 and pass
    // for success.
    if (code.number < std::numeric_limits<int>::min()
        || code.number > std::numeric_limits<int>::max()) {
        m_error = QStringLiteral("code out of range");
        return;
    }
    m_code = int(code.number);
    if (m_code != 0) {
        m_outcome = Refused;
        return;
    }
    const Json::Value &data = reply.root()["data"];
    // Null, {} and [] all mean there is no card; a non-empty array or a plain value such as "" is
    // an error below.
    if (data.isNull() || ((data.isObject() || data.isArray()) && data.empty())) {
        m_outcome = NoCard;
        return;
    }
    if (!data.isObject()) {
        m_error = QStringLiteral("data is not an object");
        return;
    }
    // readCard may fail with fields already written, so the half-filled card is replaced by a
    // blank one.
    if (readCard(ownCompanyCode, data))
        m_outcome = Card;
    else
        m_card = VcardInfo();
}

bool VcardReplyReader::readCard(const QString &ownCompanyCode, const Json::Value &data)
{
    JsonReader r(data);
    VcardInfo &card = m_card;
    card.userId = r.readText("userId");
    card.companyCode = r.readText("companyCode");
    card.nickName = r.readText("nickName");
    card.namePY = CChCharacterToPP::toPinyin(card.nickName, false);
    card.firstNameLatterPY = CChCharacterToPP::toPinyinInitials(card.nickName);
    card.employeeCode = r.readText("employeeCode");
    // Colleagues show their department; contacts of another company, theirs.
    const bool otherCompany = !card.companyCode.isEmpty() && card.companyCode != ownCompanyCode;
    // With own code "A", a card with "B" shows companyName; one with "A" or no code shows orgName.
    card.department = r.readText(otherCompany ? "companyName" : "orgName");
    card.duty = r.readText("duty");
    card.mobile = r.readText("mobile");
    card.extension = r.readText("extension");
    card.email = r.readText("email");
    card.leaderUserId = r.readText("leaderUserId");
    card.leaderName = r.readText("leaderName");
    const QString sex = r.readText("sex");
    // Any other value leaves the card's default in place.
    if (sex == QLatin1String("0"))
        card.sex.clear();
    else if (sex == QLatin1String("1"))
        card.sex = QStringLiteral("男");
    else if (sex == QLatin1String("2"))
        card.sex = QStringLiteral("女");
    card.location = r.readText("location");
    card.sign = r.readText("sign");
    card.otherPhone = r.readText("otherPhone");
    card.setPhotoName(r.readText("photoName"));
    // Any status other than "0" counts as having left.
    card.isemployee = r.readText("status") == QLatin1String("0");
    m_left = !card.isemployee;
    card.isadmin = false;
    card.version = r.readInt("version");
    card.fullVersion = r.readInt("fullVersion");
    // The reads are checked once, here, so m_left may already come from a bad reply and is reset.
    if (r.failed()) {
        m_error = r.error();
        m_left = false;
        return false;
    }
    return true;
}

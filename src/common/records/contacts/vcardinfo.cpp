/*
 * Implements the contact card's copying and the setters that derive or tidy fields. The copy
 * constructor lists the members by hand and then cleans the signature, while assignment is the
 * defaulted one and leaves it alone. The photo setters overlap: one sets name and path together,
 * the other the path alone, so a path of one's own has to be set after the name.
 */
#include "records/contacts/vcardinfo.h"

#include "core/commonfun.h"

#include <QStringList>

VcardInfo::VcardInfo() = default;

// A member added to the struct must be added here as well; one left out would get its default
// value in the copy.
VcardInfo::VcardInfo(const VcardInfo &other)
    : userId(other.userId)
    , nickName(other.nickName)
    , sex(other.sex)
    , sign(other.sign)
    , otherPhone(other.otherPhone)
    , photoName(other.photoName)
    , photoPath(other.photoPath)
    , location(other.location)
    , fullVersion(other.fullVersion)
    , version(other.version)
    , department(other.department)
    , fulldepartment(other.fulldepartment)
    , duty(other.duty)
    , cardText1(other.cardText1)
    , mobile(other.mobile)
    , extension(other.extension)
    , email(other.email)
    , leaderName(other.leaderName)
    , leaderUserId(other.leaderUserId)
    , isemployee(other.isemployee)
    , employeeCode(other.employeeCode)
    , isadmin(other.isadmin)
    , namePY(other.namePY)
    , companyCode(other.companyCode)
    , authType(other.authType)
    , shopName(other.shopName)
    , lableObjectID(other.lableObjectID)
    , firstNameLatterPY(other.firstNameLatterPY)
    , gloryLevel(other.gloryLevel)
    , userMedalId(other.userMedalId)
{
    // Signatures arrive with literal "\n" escapes that a copied card drops.
    static const QString escapedLineFeed = QStringLiteral("\\n");
    // A backslash followed by n goes, so the two words around it join; a real line feed stays.
    if (sign.contains(escapedLineFeed))
        sign.remove(escapedLineFeed);
}

VcardInfo::~VcardInfo() = default;

void VcardInfo::setPhotoName(const QString &name)
{
    static const QString defaultHead
        = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    static const QString serverPortrait
        = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
    photoName = name;
    // An empty name is stored as the default picture's name, so photoName is not left empty.
    if (name.isEmpty() || name == defaultHead) {
        photoName = photoPath = defaultHead;
    } else if (name == serverPortrait) {
        photoName = photoPath = serverPortrait;
    } else {
        photoPath = CommonFun::getHeadImagePath(name);
    }
}

void VcardInfo::setPhotoPath(const QString &path)
{
    photoPath = path;
}

void VcardInfo::setCardText1(const QString &text)
{
    if (text.isEmpty()) {
        cardText1 = text;
        return;
    }
    const QStringList parts = text.split(QLatin1Char(' '));
    cardText1 = parts.first();
    for (const QString &part : parts) {
        if (!part.isEmpty() && !cardText1.contains(part))
            cardText1 += QLatin1Char(' ') + part;
    }
    // A leading space makes the first part empty, so the loop's result begins with a separator,
    // which is cut off here.
    cardText1 = cardText1.trimmed();
}

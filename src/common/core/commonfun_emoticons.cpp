// CommonFun: the emoticon code conversions, forwarded to EmoCommon.
#include "core/commonfun.h"
#include "core/emocommon.h"

// Passes each emoticon conversion straight to EmoCommon and returns its result unchanged, so
// callers need only CommonFun; this code keeps no state and checks no input, and the conversion
// rules live in EmoCommon.
QString CommonFun::codeToImagePath(const QString &code)
{
    return EmoCommon::codeToImagePath(code);
}

QString CommonFun::imagePathToCode(const QString &imagePath)
{
    return EmoCommon::imagePathToCode(imagePath);
}

QString CommonFun::htmlToEmoticonCodes(const QString &html)
{
    return EmoCommon::htmlToCodes(html);
}

QString CommonFun::emoticonCodesToHtml(const QString &text, bool sized, qint64 size)
{
    return EmoCommon::codesToHtml(text, sized, size);
}

QString CommonFun::emoticonCodesToText(const QString &text)
{
    return EmoCommon::codesToNames(text);
}

// CommonFun: the HTML blocks of card messages. The templates and their
// classes and script functions ("cardbtnclicked", "cardfiledownload") are the
// contract with the chat views' style sheet and scripts.
#include "core/commonfun.h"
#include "core/cssvalue.h"

#include <QVector>

namespace {

// The values go in the order element id, caption, message id, so the numbers do not follow the
// reading order of the markup. The click handler receives the element itself.
const QLatin1String kCardButton("<div id=\"%1\" msgid=\"%3\" class=\"cardbtn\" "
                                "onclick=\"cardbtnclicked(this)\">%2</div>");
// %3 serves as both width and height, so the icon is square. %4 is used twice, as the filename
// attribute and as the visible text.
const QLatin1String
    kCardFileLine("<div id=\"%1\" filename=\"%4\" filesize=\"%5\" docId=\"%6\" "
                  "onclick=\"cardfiledownload(this)\" class=\"cardline\"><img src=\"%2\" "
                  "style=\"width:%3px;height:%3px;float:left;margin-top:6px;\">"
                  "<div class=\"cardContentText\">%4</div></div>");
// %2 stands inside a style attribute, so it needs a complete CSS value such as the result of
// CssValue::url, not a bare path.
const QLatin1String kCardPicture("<div class=\"cardimg\" fileid = \"%1\" "
                                 "style=\"background:%2 center no-repeat;\" "
                                 "name=\"%3\"></div>");
const QLatin1String kCardLeftImage(
    "<img fileid = \"%1\" src=\"%2\" name=\"%4\" style=\"width:%3px;height:%3px;float:left;\"/>");
const QLatin1String kCardRightImage(
    "<img fileid = \"%1\" src=\"%2\" name=\"%4\" style=\"width:%3px;height:%3px;float:right;\"/>");
// %1 takes finished image markup and %2 the text. There is no %3, so a caller must still pass an
// empty third value to keep %4 (margin) and %5 (minimum height) in place.
const QLatin1String
    kCardMixedLeft("<div style=\"margin:16px 12px 12px 12px;\">%1<div class=\"cardMixContentText\" "
                   "style=\"margin-left:%4px;min-height:%5px;\">%2</div></div>");
// Here %1 is the text and %2 the image, the reverse of kCardMixedLeft. %3 is unused in this
// template too.
const QLatin1String
    kCardMixedRight("<div style=\"margin:16px 12px 12px 12px;\"><div class=\"cardMixContentText\" "
                    "style=\"margin-right:%4px;\">%1</div>%2</div>");
// %5 stands directly before font-family, so its value must be empty or a declaration ending in its
// own semicolon.
const QLatin1String kCardText("<div style=\"color:%1;%5font-family:microsoft yahei;"
                              "font-size:%2px;%3;\">%4</div>");
// The numbering must stay the same as in kCardText, because cardTextHtml fills either template
// with one list of values.
const QLatin1String kCardBoldText("<div style=\"color:%1;%5font-family:microsoft yahei;"
                                  "font-size:%2px;%3;font-weight:bold;\">%4</div>");
// %1 and %2 touch, so the two texts run together without a space.
const QLatin1String kCardLine("<div class=\"cardline\"><div class=\"cardIcon\">&#xe615</div>"
                              "<div class=\"cardContentText\">%1%2</div></div>");
const QLatin1String kCardUnsupported(
    "<div class=\"cardline\"><div class=\"cardIcon\" style=\"color:#ff6562;\">&#xf658</div>"
    "<div class=\"cardContentText\">%1</div></div>");

const QLatin1String kCardBodyPadding("padding:10px 12px 0 12px;");
// Closes the style attribute and adds the class attribute.
const QLatin1String kCardTitleStyle("height:25px;padding:8px 12px 5px 12px;\" class=\"cardtitle");
// Ends in a semicolon because the result is placed as %5 of the text templates, right before the
// next declaration.
const QLatin1String kCardTitleBackground("background-color:%1;");
const QLatin1String kCardTitleColour("#ffffff");
const QLatin1String kCardDefaultColour("#121A2C");

// Fills the placeholders %1 to %9 in one pass: a placed value is never read
// again, so a placeholder text inside a value stays as it is. A placeholder
// without a value is kept.
QString fillCardTemplate(QLatin1String cardTemplate, const QVector<QString> &values)
{
    // The extra 64 characters only save reallocations; longer values still fit because the string
    // grows.
    QString filled;
    filled.reserve(cardTemplate.size() + 64);
    for (int i = 0; i < cardTemplate.size(); ++i) {
        const char c = cardTemplate.at(i).toLatin1();
        // A percent sign at the very end of the template has no digit after it and is copied as an
        // ordinary character.
        if (c == '%' && i + 1 < cardTemplate.size()) {
            // Placeholders have one digit: '2' gives 2, while the semicolon in "100%;" gives 11.
            // With more than nine values such characters would count as placeholders, so nine is
            // the most a caller may pass.
            const int number = cardTemplate.at(i + 1).toLatin1() - '0';
            if (number >= 1 && number <= values.size()) {
                filled += values.at(number - 1);
                // Skips the digit; the loop's own increment then moves past it. Without this the
                // digit would appear after the value.
                ++i;
                continue;
            }
        }
        filled += QLatin1Char(c);
    }
    return filled;
}

// toHtmlEscaped() replaces <, >, & and the double quote but not the single quote, so the templates
// must keep their attributes in double quotes.
QString cardEscaped(const QString &value)
{
    return value.toHtmlEscaped();
}

// The part of a path after its last separator.
QString cardFileNameOf(const QString &path)
{
    // Both separators count, since a path may mix them: in "C:\a/b.png" they stand at 2 and 4, so
    // the name starts at 5. Without a separator both searches give -1 and the whole text is
    // returned; a trailing separator gives an empty name.
    const int separator
        = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

} // namespace

// The parameters start with the caption but the template starts with the element id, so the list
// below swaps them.
QString CommonFun::cardButtonHtml(const QString &caption, const QString &buttonId,
                                  const QString &messageId)
{
    return fillCardTemplate(
        kCardButton, { cardEscaped(buttonId), cardEscaped(caption), cardEscaped(messageId) });
}

QString CommonFun::cardFileLineHtml(const QString &lineId, const QString &fileName,
                                    const QString &fileSize, const QString &docId, int iconSize)
{
    // The icon is chosen from the file name and passed on as a URL, because it becomes the src of
    // an img element.
    const QString iconUrl = toFileUrl(getFileTypeIconPath(fileName, QString()));
    return fillCardTemplate(kCardFileLine,
                            { cardEscaped(lineId), cardEscaped(iconUrl), QString::number(iconSize),
                              cardEscaped(fileName), cardEscaped(fileSize), cardEscaped(docId) });
}

// The path is wrapped as a CSS value first and HTML-escaped second. The order matters: a browser
// undoes the HTML escaping of the attribute before it reads the CSS in it.
QString CommonFun::cardPictureHtml(const QString &fileId, const QString &picturePath)
{
    // The path as one CSS string, so it cannot end the background and add to it.
    return fillCardTemplate(kCardPicture,
                            { cardEscaped(fileId), cardEscaped(CssValue::url(picturePath)),
                              cardEscaped(cardFileNameOf(picturePath)) });
}

// A left id wins over a right one, and without either the content becomes plain body text. The
// picture arguments are used only together with an id.
QString CommonFun::cardMixedHtml(const QString &content, const QString &leftFileId,
                                 const QString &picturePath, int leftSizeFlag,
                                 const QString &rightFileId, const QString &rightPictureSource,
                                 int rightSizeFlag)
{
    // Both branches use this name, though the right image takes its src from rightPictureSource.
    // It is already escaped here and must not be escaped again below.
    const QString pictureName = cardEscaped(cardFileNameOf(picturePath));
    if (!leftFileId.isEmpty()) {
        // Flag 1 gives the 63 px image and any other value the 21 px one.
        const int size = leftSizeFlag == 1 ? 63 : 21;
        // The image is filled first and then placed unescaped as markup. As a filled value is not
        // scanned again, a file name containing "%2" survives the second fill.
        const QString image = fillCardTemplate(kCardLeftImage,
                                               { cardEscaped(leftFileId), cardEscaped(picturePath),
                                                 QString::number(size), pictureName });
        // The text keeps 8 px clear of the image and is at least as tall: a size of 63 gives a
        // margin of 71 px and a minimum height of 63 px.
        return fillCardTemplate(kCardMixedLeft,
                                { image, cardEscaped(content), QString(), QString::number(size + 8),
                                  QString::number(size) });
    }
    if (!rightFileId.isEmpty()) {
        // The right flag has the opposite sense of the left one.
        const int size = rightSizeFlag == 1 ? 21 : 63;
        const QString image
            = fillCardTemplate(kCardRightImage,
                               { cardEscaped(rightFileId), cardEscaped(rightPictureSource),
                                 QString::number(size), pictureName });
        // Flag 1 gives size 21 and a right margin of 29 px; any other flag gives 63 and 71 px.
        return fillCardTemplate(
            kCardMixedRight, { cardEscaped(content), image, QString(), QString::number(size + 8) });
    }
    return cardTextHtml(content, false, kCardDefaultColour, false);
}

// For body text the colour is the text colour. For a title it becomes the background and the text
// turns white.
QString CommonFun::cardTextHtml(const QString &text, bool isTitle, const QString &colour, bool bold)
{
    const QLatin1String cardTemplate = bold ? kCardBoldText : kCardText;
    // A card's colour only as a colour: anything else is left out.
    const QString cardColour = CssValue::colour(colour);
    // If the colour was rejected, "color:;" is left in the style. CSS ignores such a declaration,
    // so the text inherits its colour.
    if (!isTitle) {
        return fillCardTemplate(cardTemplate,
                                { cardEscaped(cardColour), QStringLiteral("15"), kCardBodyPadding,
                                  cardEscaped(text), QString() });
    }
    const QString background = cardColour.isEmpty()
        ? QString()
        : fillCardTemplate(kCardTitleBackground, { cardEscaped(cardColour) });
    // White is set only together with a background; a title without an accepted colour inherits
    // its text colour instead.
    const QString textColour = cardColour.isEmpty() ? QString() : QString(kCardTitleColour);
    return fillCardTemplate(
        cardTemplate,
        { textColour, QStringLiteral("17"), kCardTitleStyle, cardEscaped(text), background });
}

// The caller must put any separator, such as a colon or a space, into one of the two texts.
QString CommonFun::cardLineHtml(const QString &firstText, const QString &secondText)
{
    return fillCardTemplate(kCardLine, { cardEscaped(firstText), cardEscaped(secondText) });
}

QString CommonFun::cardUnsupportedHtml()
{
    // The translated text is inserted without escaping, so a translation has to write characters
    // such as & as HTML entities.
    return fillCardTemplate(kCardUnsupported, { tr("unsupportedMessage") });
}

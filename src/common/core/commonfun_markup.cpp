// CommonFun: web addresses as the program's links.
#include "core/commonfun.h"

#include <QRegExp>

namespace {

// Wraps each web address of a text in an anchor that leads to the program's own link form,
// consuming a working copy from the front while the output grows. The caller's text is replaced
// only when an address was found.
const QString kTwoSpaces = QStringLiteral("  ");
const QString kTwoNbsp = QStringLiteral("&nbsp;&nbsp;");
const QString kAnchor
    = QStringLiteral("<a onfocus='this.blur()' href='web://urllink//@URL@' @STYLE@>@URL@</a>");

} // namespace

void CommonFun::linkifyUrls(QString &text, const QString &style)
{
    if (text.isEmpty())
        return;
    // A pair of non-breaking spaces ends an address like two blanks do.
    QString work = text;
    work.replace(kTwoNbsp, kTwoSpaces);

    // The address characters include "&" and ";", so an unconverted "&nbsp;" would be taken into
    // the address.
    QRegExp pattern(
        QStringLiteral("((http|https|ftp)://|(www)\\.)(\\w+)(\\.?[\\.a-z0-9/:?%&=\\-_+#;,]*)"),
        Qt::CaseInsensitive, QRegExp::RegExp);
    QString out;
    while (pattern.indexIn(work) >= 0) {
        const QString url = pattern.cap(0);
        const int at = work.indexOf(url);
        out += work.left(at);
        out += QString(kAnchor)
                   .replace(QLatin1String("@URL@"), url)
                   .replace(QLatin1String("@STYLE@"), style);
        work.remove(0, at + url.size());
    }
    // Each match adds an anchor, so empty output means no address.
    if (out.isEmpty())
        return;
    out += work;
    out.replace(kTwoSpaces, kTwoNbsp);
    text = out;
}

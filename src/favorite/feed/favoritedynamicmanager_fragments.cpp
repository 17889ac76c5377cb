// FavoriteDynamicManager: the fragments of the post page (picture grid,
// praise names, folded text) and the template reader.
#include "feed/favoritedynamicmanager.h"

#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "feed/feedhtmltext.h"
#include "log/clogmanger.h"
#include "records/contacts/frienddata.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// The width a folded post text may show.
const int kFeedFoldBudget = 548;

} // namespace

bool FavoriteDynamicManager::isMissingNick(const QString &nick, const QString &uid)
{
    // The comparison is exact, so a name that differs from "null" in case counts as real.
    return nick.isEmpty() || nick == QLatin1String("null") || nick == uid;
}

QString FavoriteDynamicManager::pictureBoxHtml(const QStringList &pictures)
{
    QString html;
    const QString dir = postPictureDir();
    int counted = 0;
    for (const QString &picName : pictures) {
        ++counted;
        // A name such as ".jpg", whose one dot comes first, has nothing before its extension and
        // is skipped like an empty one.
        if (picName.isEmpty() || picName.lastIndexOf(QLatin1Char('.')) == 0)
            continue;
        const PictureFiles files = pictureFilesOf(picName);
        QString source;
        // The smaller file is preferred and the full-size one is the fallback. isFile is false for
        // a folder, so a blank file name, which leaves just the folder path, does not pass as a
        // picture.
        if (QFileInfo(dir + files.thumbnail).isFile()) {
            source = CommonFun::toFileUrl(dir + files.thumbnail);
        } else if (QFileInfo(dir + files.fullSize).isFile()) {
            source = CommonFun::toFileUrl(dir + files.fullSize);
        } else {
            // The loading image holds the place while the picture waits in the download queue.
            source = QStringLiteral("./images/loading.gif");
            queuePicture(picName);
        }
        html += QLatin1String("<img style='margin-top:5px;margin-right:5px;width:80px;height:80px'"
                              " id = '")
            + FeedHtmlText::escaped(picName) + QLatin1String("' src='")
            + FeedHtmlText::escaped(source)
            + QLatin1String("' onload=\"javascript:loadPic(this);\" />");
        // Three pictures make a row: seven valid names give breaks after the third and the sixth.
        if (counted % 3 == 0)
            html += QLatin1String("<br>");
    }
    return html;
}

QString FavoriteDynamicManager::praiseListHtml(const QList<DynamicPraiseData> &praises,
                                               int totalCount)
{
    QString html;
    // At most 20 names are shown, however long the list is.
    const int shown = qMin(praises.size(), 20);
    for (int i = 0; i < shown; ++i) {
        const DynamicPraiseData &praise = praises.at(i);
        if (isMissingNick(praise.nick, praise.uid))
            requestVcardNow(praise.uid);
        const QString id = FeedHtmlText::escaped(praise.uid);
        const QString nick = FeedHtmlText::escaped(praise.nick);
        if (!html.isEmpty())
            html += QStringLiteral("、");
        html += QLatin1String("<a id='") + id
            + QLatin1String("' onfocus='this.blur()' name='nickname_") + id
            + QLatin1String("' href='dynamic://firendlink//") + id + QLatin1Char('|') + nick
            + QLatin1String("' style='color:#27c241;'>") + nick + QLatin1String("</a>");
    }
    // Without names the result is empty, so the icon below never stands alone.
    if (html.isEmpty())
        return html;
    // The total given by the caller decides, not the list's length: 5 praises with a total of 30
    // get the mark, 20 with a total of 20 do not.
    if (totalCount >= 21)
        html += CommonFun::scaleStyleSheetByDpi(
            QStringLiteral("<span style='color:#27c241;font-size:14px'>等</span>"));
    return QLatin1String("<span style='color:#27c241;width: 20px;height: 30px;"
                         "font-family:\"tovaneimiconfont\";font-size:14px;line-height: 30px;"
                         "text-align:center' >&#xe630; </span>")
        + html;
}

// The content keeps its escapes: a "&lt;" shows as "<" and is measured as
// one character, and no cut falls inside an entity or a tag.
QStringList FavoriteDynamicManager::splitContent(QString content)
{
    // Pictures, links (also with an <i> inside) and breaks are handled as units. Anything else is
    // measured as text between them.
    static const QRegularExpression element(
        QStringLiteral("(<img[^>]+src\\s*=\\s*['\"]([^'\"]+)['\"][^>]*>)|(<a[^>]*>[^<]*</a>)"
                       "|(<a[^>]*>[^<]*<i[^>]*>[^<]*</i>[^<]*</a>)|(<br>)"));
    QRegularExpressionMatchIterator elements = element.globalMatch(content);
    // Without such units the cut goes by characters, each counted as two units of width: 548 / 2 =
    // 274. The result is a pair, the preview first and the whole content second.
    if (!elements.hasNext())
        return { content.left(FeedHtmlText::cutAfterCharacters(content, kFeedFoldBudget / 2)),
                 content };

    QString preview;
    int used = 0;
    int previousEnd = 0;
    bool lineBreakSeen = false;
    while (elements.hasNext()) {
        const QRegularExpressionMatch match = elements.next();
        const QString html = match.captured(0);
        bool picture = false;
        int own = 0;
        if (html.contains(QLatin1String("<img"))) {
            own = html.contains(QLatin1String("kelion")) ? 12 : 6;
            picture = true;
        } else if (html.contains(QLatin1String("<br"))) {
            // A break costs much of the budget to limit the preview's height. Of breaks alone five
            // fit (470), and the sixth reaches 564 and folds the text.
            own = 94;
            lineBreakSeen = true;
        } else {
            own = FeedHtmlText::displayWidth(html);
        }
        const QString between = content.mid(previousEnd, match.capturedStart() - previousEnd);
        const int betweenWidth = FeedHtmlText::displayWidth(between);
        // The text before the element already fills the budget, so it is cut and the element left
        // out. With 400 used and 200 more to come, (548 - 400) / 2 = 74 characters are kept.
        if (used + betweenWidth >= kFeedFoldBudget) {
            preview += between.left(
                FeedHtmlText::cutAfterCharacters(between, (kFeedFoldBudget - used) / 2));
            return { preview, content };
        }
        const int usedBefore = used;
        used += betweenWidth + own;
        // The text fits but the element does not. A picture or break is dropped, and a link is
        // shortened if no break came before it. With 500 used, 20 of text and a link of 40, the
        // link gets 28.
        if (used >= kFeedFoldBudget) {
            preview += between;
            if (!picture && !lineBreakSeen)
                preview += FeedHtmlText::cutLink(html, kFeedFoldBudget - betweenWidth - usedBefore);
            return { preview, content };
        }
        preview += between + html;
        previousEnd = match.capturedEnd();
    }
    const QString rest = content.mid(previousEnd);
    // The loop returns once the budget is reached, so at least one unit is left here for the text
    // after the last element.
    preview += rest.left(FeedHtmlText::cutAtWidth(rest, kFeedFoldBudget - used));
    return { preview, content };
}

QString FavoriteDynamicManager::readTemplateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        IMLOG_ERROR << "FavoriteDynamicManager::readTemplateFile cannot open " << path;
        // Callers cannot tell this from an empty file; the log entry is the only sign.
        return QString();
    }
    QTextStream stream(&file);
    // Must come before reading, or the stream would decode with the system's locale and could
    // garble non-ASCII text.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

// Emoticon codes in a long message and the pictures of a large message body,
// each as a ratio to a plain Qt pass over the same text measured in the same
// run, in alternating rounds: codesToHtml and codesToNames against one
// QString::replace per table code, collectMessageImages against one
// QRegularExpression pass that finds the same tags. The ratios have no mark.
// The default and --full runs time the same texts (--full in more rounds);
// --smoke runs them briefly.
#include "benchalternating.h"
#include "benchmark.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/emocommon.h"
#include "records/messages/messageimageinfo.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

namespace {

// A table the size of the built-in sets: 486 codes over four sets, some codes
// the prefix of others as in the set files.
void fillTables(AppContext &context)
{
    const char *sets[] = { "keim_1", "pelemoji", "emoji", "cat" };
    QMap<QString, QString> pictures;
    QMap<QString, QString> names;
    for (int i = 0; i < 486; ++i) {
        const QString code = QStringLiteral("/:%1%2").arg(QChar('a' + i % 26)).arg(i / 26);
        pictures.insert(code,
                        QStringLiteral("Resources/Emotion/%1/%2.png").arg(sets[i % 4]).arg(i));
        names.insert(code, QStringLiteral("name%1").arg(i));
    }
    context.setEmoticonCodeList(pictures);
    context.setEmoticonNameMap(names);
}

// 10,000 characters holding 200 codes of the table.
QString messageWithCodes(const QStringList &codes)
{
    QRandomGenerator random(24);
    QString text;
    for (int i = 0; i < 200; ++i) {
        const int fill = 46 - int(codes.at(i % codes.size()).size());
        for (int j = 0; j < fill; ++j)
            text += j % 9 == 8 ? QChar(QLatin1Char(' ')) : QChar('a' + random.bounded(26));
        text += codes.at(random.bounded(codes.size()));
    }
    while (text.size() < 10000)
        text += QLatin1Char('x');
    return text;
}

// A body of about 1 MB holding 500 pictures.
QString bodyWithPictures()
{
    QString body = QStringLiteral("<html><head></head><body><p>");
    const QString filler = QString(2000, QLatin1Char('w'));
    for (int i = 0; i < 500; ++i) {
        body += filler;
        body += QStringLiteral("<img src=\"file:///d/u1/picRec/2024/p%1.png\" name=\"p%1.png\" "
                               "fileid=\"f%1\" sequence=\"%1\" trueheight=\"100\" "
                               "truewidth=\"200\"/>")
                    .arg(i);
    }
    return body + QStringLiteral("</p></body></html>");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const int rounds = size == BenchMark::Size::Smoke ? 3
        : size == BenchMark::Size::Full               ? 201
                                                      : 41;

    AppContext context;
    CommonFun::setAppContext(&context);
    fillTables(context);
    const QMap<QString, QString> pictures = context.getEmoticonCodeList();
    const QMap<QString, QString> names = context.getEmoticonNameMap();
    const QString message = messageWithCodes(pictures.keys());

    const AlternatingTimes toHtml = alternateMs(
        rounds, [] {}, [&] { Q_UNUSED(EmoCommon::codesToHtml(message, false, 0).size()); },
        [&] {
            QString text = message;
            for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
                text.replace(it.key(), it.value());
            Q_UNUSED(text.size());
        });
    const AlternatingTimes toNames = alternateMs(
        rounds, [] {}, [&] { Q_UNUSED(EmoCommon::codesToNames(message).size()); },
        [&] {
            QString text = message;
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                text.replace(it.key(), it.value());
            Q_UNUSED(text.size());
        });
    std::printf("message of %d characters, 200 codes, table of %d codes, %d rounds\n",
                int(message.size()), int(pictures.size()), rounds);
    std::printf("  codesToHtml:  %.0f us, %.2f x one replace per code (%.0f us)\n",
                toHtml.oursMedian() * 1000, toHtml.ratio(), toHtml.baselineMedian() * 1000);
    std::printf("  codesToNames: %.0f us, %.2f x one replace per code (%.0f us)\n",
                toNames.oursMedian() * 1000, toNames.ratio(), toNames.baselineMedian() * 1000);

    const QString body = bodyWithPictures();
    const QRegularExpression tagPattern(QStringLiteral("<img[^>]*>"));
    int found = 0;
    int collected = 0;
    const AlternatingTimes collect = alternateMs(
        rounds, [] {},
        [&] { collected = CommonFun::collectMessageImages(body, QStringLiteral("room1")).size(); },
        [&] {
            found = 0;
            QRegularExpressionMatchIterator matches = tagPattern.globalMatch(body);
            while (matches.hasNext()) {
                matches.next();
                ++found;
            }
        });
    std::printf("body of %d characters, %d pictures (%d collected)\n", int(body.size()), found,
                collected);
    std::printf("  collectMessageImages: %.0f us, %.2f x one regular-expression pass (%.0f us)\n",
                collect.oursMedian() * 1000, collect.ratio(), collect.baselineMedian() * 1000);
    if (size != BenchMark::Size::Smoke) {
        BenchMark::figure("codesToHtml / a replace per code, 10,000 characters, time",
                          toHtml.ratio());
        BenchMark::figure("codesToNames / a replace per code, 10,000 characters, time",
                          toNames.ratio());
        BenchMark::figure("collectMessageImages / a regex pass, 1 MB body, time", collect.ratio());
    }

    CommonFun::setAppContext(nullptr);
    return collected == found ? 0 : 1;
}

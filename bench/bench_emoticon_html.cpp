// Emoticon codes in a long message and the pictures of a large message body,
// each as a ratio to a plain Qt pass over the same text measured in the same
// run: codesToHtml and codesToNames against one QString::replace per table
// code, collectMessageImages against one QRegularExpression pass that finds
// the same tags. Plain timed program; --smoke runs it briefly.
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/emocommon.h"
#include "records/messages/messageimageinfo.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The median time of a run of `repeats` calls, in microseconds.
double medianMicros(int repeats, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return percentile(times, 0.5);
}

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
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int repeats = smoke ? 3 : 41;

    AppContext context;
    CommonFun::setAppContext(&context);
    fillTables(context);
    const QMap<QString, QString> pictures = context.getEmoticonCodeList();
    const QMap<QString, QString> names = context.getEmoticonNameMap();
    const QString message = messageWithCodes(pictures.keys());

    const double replaceTags = medianMicros(repeats, [&] {
        QString text = message;
        for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
            text.replace(it.key(), it.value());
        Q_UNUSED(text.size());
    });
    const double toHtml = medianMicros(
        repeats, [&] { Q_UNUSED(EmoCommon::codesToHtml(message, false, 0).size()); });
    const double replaceNames = medianMicros(repeats, [&] {
        QString text = message;
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            text.replace(it.key(), it.value());
        Q_UNUSED(text.size());
    });
    const double toNames
        = medianMicros(repeats, [&] { Q_UNUSED(EmoCommon::codesToNames(message).size()); });
    std::printf("message of %d characters, 200 codes, table of %d codes\n", int(message.size()),
                int(pictures.size()));
    std::printf("  codesToHtml:  %.0f us, %.2f x one replace per code (%.0f us)\n", toHtml,
                toHtml / replaceTags, replaceTags);
    std::printf("  codesToNames: %.0f us, %.2f x one replace per code (%.0f us)\n", toNames,
                toNames / replaceNames, replaceNames);

    const QString body = bodyWithPictures();
    const QRegularExpression tagPattern(QStringLiteral("<img[^>]*>"));
    int found = 0;
    const double regexPass = medianMicros(repeats, [&] {
        found = 0;
        QRegularExpressionMatchIterator matches = tagPattern.globalMatch(body);
        while (matches.hasNext()) {
            matches.next();
            ++found;
        }
    });
    int collected = 0;
    const double collect = medianMicros(repeats, [&] {
        collected = CommonFun::collectMessageImages(body, QStringLiteral("room1")).size();
    });
    std::printf("body of %d characters, %d pictures (%d collected)\n", int(body.size()), found,
                collected);
    std::printf("  collectMessageImages: %.0f us, %.2f x one regular-expression pass (%.0f us)\n",
                collect, collect / regexPass, regexPass);

    CommonFun::setAppContext(nullptr);
    return collected == found ? 0 : 1;
}

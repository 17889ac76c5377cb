// Chinese to pinyin over many names: toPinyin and toPinyinInitials as ratios
// to the GBK encoding of the same names through QTextCodec, the step every
// conversion needs. toPinyinInitials encodes each character on its own; its
// ratio shows what that costs. Plain timed program; --smoke runs it briefly.
#include "benchtiming.h"
#include "pinyin/cchcharactertopp.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextCodec>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {


// Names of two to four GB2312 characters (both levels), the same every run.
QStringList makeNames(int count)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    std::mt19937 random(2627);
    std::uniform_int_distribution<int> length(2, 4);
    std::uniform_int_distribution<int> zone(16, 87);
    std::uniform_int_distribution<int> position(1, 89);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        for (int n = length(random); n > 0; --n) {
            bytes += char(0xA0 + zone(random));
            bytes += char(0xA0 + position(random));
        }
        names << gbk->toUnicode(bytes);
    }
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int nameCount = smoke ? 500 : 20000;
    const int rounds = smoke ? 1 : 7;
    const QStringList names = makeNames(nameCount);
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    if (!gbk) {
        std::fprintf(stderr, "bench_pinyin: no GBK codec\n");
        return 1;
    }

    qint64 sink = 0; // keeps the work from being optimised away
    const double encode = medianSeconds(rounds, [&] {
        for (const QString &name : names)
            sink += gbk->fromUnicode(name).size();
    });
    const double pinyin = medianSeconds(rounds, [&] {
        for (const QString &name : names)
            sink += CChCharacterToPP::toPinyin(name, false).size();
    });
    const double initials = medianSeconds(rounds, [&] {
        for (const QString &name : names)
            sink += CChCharacterToPP::toPinyinInitials(name).size();
    });

    std::printf("names: %d of 2-4 characters, median of %d rounds\n", nameCount, rounds);
    std::printf("%-18s %12s %10s\n", "step", "ms", "x GBK");
    std::printf("%-18s %12.2f %10.2f\n", "GBK encoding", encode * 1000, 1.0);
    std::printf("%-18s %12.2f %10.2f\n", "toPinyin", pinyin * 1000,
                encode > 0 ? pinyin / encode : 0);
    std::printf("%-18s %12.2f %10.2f\n", "toPinyinInitials", initials * 1000,
                encode > 0 ? initials / encode : 0);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return sink > 0 ? 0 : 1;
}

// Chinese to pinyin over many names: toPinyin and toPinyinInitials as ratios
// to the GBK encoding of the same names through QTextCodec, the step every
// conversion needs. toPinyinInitials encodes each character on its own; its
// ratio shows what that costs. The three are timed in alternating rounds; the
// ratios carry no mark. Plain timed program; --smoke runs it briefly, --full
// with more rounds.
#include "benchalternating.h"
#include "benchmark.h"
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
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QCoreApplication app(argc, argv);
    const int nameCount = smoke ? 500 : 20000;
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 31 : 15;
    const QStringList names = makeNames(nameCount);
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    if (!gbk) {
        std::fprintf(stderr, "bench_pinyin: no GBK codec\n");
        return 1;
    }

    qint64 sink = 0; // keeps the work from being optimised away
    const std::vector<double> medians
        = alternatingMediansMs(rounds,
                               { [&] {
                                    for (const QString &name : names)
                                        sink += gbk->fromUnicode(name).size();
                                },
                                 [&] {
                                     for (const QString &name : names)
                                         sink += CChCharacterToPP::toPinyin(name, false).size();
                                 },
                                 [&] {
                                     for (const QString &name : names)
                                         sink += CChCharacterToPP::toPinyinInitials(name).size();
                                 } });
    const double encode = medians[0];
    const double pinyin = medians[1];
    const double initials = medians[2];

    std::printf("names: %d of 2-4 characters, median of %d alternating rounds\n", nameCount,
                rounds);
    std::printf("%-18s %12s %10s\n", "step", "ms", "x GBK");
    std::printf("%-18s %12.2f %10.2f\n", "GBK encoding", encode, 1.0);
    std::printf("%-18s %12.2f %10.2f\n", "toPinyin", pinyin, encode > 0 ? pinyin / encode : 0);
    std::printf("%-18s %12.2f %10.2f\n", "toPinyinInitials", initials,
                encode > 0 ? initials / encode : 0);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    if (!smoke && encode > 0) {
        BenchMark::figure("toPinyin / GBK encoding, 20,000 names, time", pinyin / encode);
        BenchMark::figure("toPinyinInitials / GBK encoding, 20,000 names, time", initials / encode);
    }
    return sink > 0 ? 0 : 1;
}

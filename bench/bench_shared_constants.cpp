// Cost of building one monitor upload from records with the shared separators,
// and of the level-name lookup every log line makes, each against the bare Qt
// way of the same work (a QHash of the names; literal separators), in
// alternating rounds. No argument: 5 rounds of 1,000,000 lookups and 20,000
// uploads; --full: ten times as many; --smoke: a brief run.
#include "benchalternating.h"
#include "benchmark.h"
#include "constants/sharedconstants.h"

#include <QHash>
#include <QStringList>

#include <cstdio>

namespace {

// Keeps the compiler from dropping work whose result nobody reads.
volatile long long g_sink = 0;

QString joinedUpload(const QStringList &fields, int records, const QString &fieldSeparator,
                     const QString &recordSeparator)
{
    QStringList lines;
    lines.reserve(records);
    for (int i = 0; i < records; ++i)
        lines << fields.join(fieldSeparator);
    return lines.join(recordSeparator);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const int scale = size == BenchMark::Size::Smoke ? 1
        : size == BenchMark::Size::Full              ? 1000
                                                     : 100;
    const int rounds = 5;
    const int lookups = 10000 * scale;
    const int uploads = 200 * scale;

    const QHash<int, QString> names {
        { 1, QStringLiteral("TRACE") }, { 2, QStringLiteral("DEBUG") },
        { 3, QStringLiteral("INFO") },  { 4, QStringLiteral("WARN") },
        { 5, QStringLiteral("ERROR") }, { 6, QStringLiteral("FATAL") }
    };
    for (int level = 0; level < 8; ++level) {
        if (logLevelName(level) != names.value(level)) {
            std::fprintf(stderr, "bench_shared_constants: level %d is named \"%s\"\n", level,
                         qPrintable(logLevelName(level)));
            return 1;
        }
    }
    const AlternatingTimes levels = alternateMs(
        rounds, [] {},
        [&] {
            for (int i = 0; i < lookups; ++i)
                g_sink = g_sink + logLevelName(i & 7).size();
        },
        [&] {
            for (int i = 0; i < lookups; ++i)
                g_sink = g_sink + names.value(i & 7).size();
        });
    reportTimes(
        formatted("logLevelName, %s lookups", groupedCount(lookups).c_str()).c_str(),
        formatted("logLevelName / QHash lookup, %s lookups, time", groupedCount(lookups).c_str()),
        levels);

    const QStringList fields { "lumex-favorite-20001", "1700000000000", "u123",
                               QStringList { "a", "b" }.join(LIST_SEPARATOR), "message" };
    const QString fieldLiteral = QStringLiteral("|");
    const QString recordLiteral = QStringLiteral("#@#");
    if (joinedUpload(fields, 2, FIELD_SEPARATOR, RECORD_SEPARATOR)
        != joinedUpload(fields, 2, fieldLiteral, recordLiteral)) {
        std::fprintf(stderr, "bench_shared_constants: the separators differ\n");
        return 1;
    }
    for (const int records : { 1, 50 }) {
        const AlternatingTimes join = alternateMs(
            rounds, [] {},
            [&] {
                for (int i = 0; i < uploads; ++i)
                    g_sink = g_sink
                        + joinedUpload(fields, records, FIELD_SEPARATOR, RECORD_SEPARATOR).size();
            },
            [&] {
                for (int i = 0; i < uploads; ++i)
                    g_sink = g_sink
                        + joinedUpload(fields, records, fieldLiteral, recordLiteral).size();
            });
        reportTimes(
            formatted("upload of %d records, %s times", records, groupedCount(uploads).c_str())
                .c_str(),
            formatted("upload join / literal separators, %d records, %s uploads, time", records,
                      groupedCount(uploads).c_str()),
            join);
    }
    return 0;
}

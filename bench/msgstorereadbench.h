#pragma once

#include "benchmark.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The read section of the message-store benchmark: history pages and keyword
// searches over the generator's 200,000 messages in 200 and in 600 chats,
// with msgrecord empty and with the older half of every chat moved into it
// (an upgraded account). Each case runs beside the same statements, taken
// from a trace of our run, executed raw through the sqlite3 C API (prepare,
// bind, step, read every column) on the same file, sides alternating and
// checked to return the same rows. Prints a CSV line per case with the ratio
// ours/raw and the goal of 1.5, and its MARK line. The default size reads a
// quarter of the messages (50,000); --smoke uses small files and only checks
// that both sides agree.
class MsgStoreReadBench
{
public:
    MsgStoreReadBench(const QString &workDir, BenchMark::Size size);
    // False when the two sides disagreed anywhere.
    bool run();

private:
    struct Variant
    {
        int chats;
        int messagesPerChat;
        bool upgraded;
    };
    // Timings in milliseconds of one case, both sides.
    struct Timings
    {
        std::vector<double> ours;
        std::vector<double> raw;
        double oursFirst = 0;
        double oursLast = 0;
    };

    QString makeFile(const Variant &variant);
    void historyCases(const Variant &variant);
    void searchCases(const Variant &variant);
    void report(const Variant &variant, const char *name, const QString &keyword,
                const Timings &timings, bool paged);

    QString m_workDir;
    bool m_smoke;
    bool m_full;
    int m_rounds;
    bool m_agree = true;
    sqlite3 *m_raw = nullptr;
};

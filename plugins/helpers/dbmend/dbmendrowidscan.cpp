#include "dbmendrowidscan.h"

#include "dbmendrowkeys.h"

#include <sqlite3.h>

#include <limits>

namespace {

const qint64 kLowest = std::numeric_limits<qint64>::min();
const qint64 kHighest = std::numeric_limits<qint64>::max();

// How many rowids next to a damage are sought each in turn: more than a
// damaged leaf of 4 KiB pages holds. Further seeks leap ever further.
const quint64 kRowidsSoughtInTurn = 4096;

// The rowid `offset` past `first` the way a pass reads (two's complement,
// so that the whole range of rowids is reached without overflow).
qint64 rowidPast(qint64 first, quint64 offset, bool forwards)
{
    return qint64(forwards ? quint64(first) + offset : quint64(first) - offset);
}

} // namespace

DbMendRowidScan::DbMendRowidScan(const Statements &statements, DbMendRowKeys *keys,
                                 const DbMendSource::RowVisitor &visit,
                                 const QDeadlineTimer &deadline)
    : m_statements(statements)
    , m_keys(keys)
    , m_visit(visit)
    , m_deadline(deadline)
    , m_code(SQLITE_DONE)
{ }

int DbMendRowidScan::read()
{
    // Forwards from the table's start, and past each damage from the next
    // rowid a seek reaches. Where the seeks leapt, a row between may have
    // been passed by.
    Pass pass = readPass(m_statements.forwards, true);
    bool started = pass.took;
    qint64 base = pass.last;
    std::vector<std::pair<qint64, qint64>> leaps; // the rowids between were not each sought
    while (pass.end == End::Damage) {
        m_metDamage = true;
        if (started && base == kHighest)
            break;
        const qint64 first = started ? base + 1 : kLowest;
        qint64 next = 0;
        bool leapt = false;
        const Seek seek = probe(true, first, kHighest, &next, &leapt);
        if (seek == Seek::Failed)
            return m_code;
        if (seek != Seek::Reaches)
            break;
        if (leapt)
            leaps.emplace_back(first, next);
        sqlite3_bind_int64(m_statements.forwardsFrom, 1, next);
        pass = readPass(m_statements.forwardsFrom, true);
        started = true;
        base = pass.took ? pass.last : next;
    }
    if (pass.end == End::Failed)
        return m_code;
    if (!m_metDamage)
        return SQLITE_DONE;
    // Backwards from the end, then into each leap from above it.
    int result = readBackwards(true, kHighest);
    for (auto leap = leaps.crbegin(); result == SQLITE_DONE && leap != leaps.crend(); ++leap)
        result = readBackwards(false, leap->second);
    return result;
}

// From the table's end, or from below the rowid `above`, down to the rows
// read already.
int DbMendRowidScan::readBackwards(bool fromTheEnd, qint64 above)
{
    Pass pass;
    pass.end = End::Damage;
    bool started = !fromTheEnd;
    qint64 base = above;
    if (fromTheEnd) {
        pass = readPass(m_statements.backwards, false);
        started = pass.took;
        base = pass.last;
    }
    while (pass.end == End::Damage) {
        m_metDamage = true;
        if (started && base == kLowest)
            break;
        const qint64 first = started ? base - 1 : kHighest;
        // Never below the rows read already.
        qint64 below = 0;
        const qint64 limit = m_keys->takenAtOrBelow(first, &below) ? below + 1 : kLowest;
        if (first < limit)
            break;
        qint64 next = 0;
        bool leapt = false;
        m_keys->startBackwardPass();
        const Seek seek = probe(false, first, limit, &next, &leapt);
        if (seek == Seek::Failed)
            return m_code;
        if (seek != Seek::Reaches)
            break;
        sqlite3_bind_int64(m_statements.backwardsFrom, 1, next);
        pass = readPass(m_statements.backwardsFrom, false);
        started = true;
        base = pass.took ? pass.last : next;
    }
    return pass.end == End::Failed ? m_code : SQLITE_DONE;
}

DbMendRowidScan::Pass DbMendRowidScan::readPass(sqlite3_stmt *statement, bool forwards)
{
    if (!forwards)
        m_keys->startBackwardPass();
    Pass pass;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        const DbMendRowKeys::Take take
            = forwards ? m_keys->takeForward(statement) : m_keys->takeBackward(statement);
        if (take != DbMendRowKeys::Taken) {
            pass.end = take == DbMendRowKeys::Met ? End::Met : End::Damage;
            sqlite3_reset(statement);
            return pass;
        }
        if (!m_visit(statement)) {
            pass.end = End::Failed;
            m_code = SQLITE_ABORT;
            sqlite3_reset(statement);
            return pass;
        }
        pass.took = true;
        pass.last = sqlite3_column_int64(statement, 0);
    }
    sqlite3_reset(statement);
    if (result == SQLITE_DONE) {
        pass.end = End::Done;
    } else if ((result & 0xff) == SQLITE_CORRUPT) {
        pass.end = End::Damage;
    } else {
        pass.end = End::Failed;
        m_code = result;
    }
    return pass;
}

// The first rowid from `first` on (never past `limit`) that a seek reaches
// without meeting damage: the rowids next to `first` each in turn, then
// leaps of twice the length, and back between the last leap's ends to the
// nearest such rowid. Reaches, in `found`, when the seek from there reads a
// row the pass may take; Nothing when it reads nothing new, or when every
// seek up to `limit` meets damage.
DbMendRowidScan::Seek DbMendRowidScan::probe(bool forwards, qint64 first, qint64 limit,
                                             qint64 *found, bool *leapt)
{
    const quint64 span
        = forwards ? quint64(limit) - quint64(first) : quint64(first) - quint64(limit);
    quint64 damaged = 0; // the last offset whose seek met damage
    bool anyDamaged = false;
    quint64 offset = 0;
    forever {
        Seek seek = seekFrom(forwards, rowidPast(first, offset, forwards));
        if (seek == Seek::Failed)
            return seek;
        if (seek != Seek::Damage) {
            *leapt = anyDamaged && offset - damaged > 1;
            // Between the ends of a leap: the nearest rowid past the damage.
            quint64 reached = offset;
            while (anyDamaged && reached - damaged > 1) {
                const quint64 middle = damaged + (reached - damaged) / 2;
                const Seek between = seekFrom(forwards, rowidPast(first, middle, forwards));
                if (between == Seek::Failed)
                    return between;
                if (between == Seek::Damage) {
                    damaged = middle;
                } else {
                    reached = middle;
                    seek = between;
                }
            }
            *found = rowidPast(first, reached, forwards);
            return seek;
        }
        damaged = offset;
        anyDamaged = true;
        if (offset == span)
            return Seek::Nothing;
        const quint64 next = offset < kRowidsSoughtInTurn ? offset + 1 : offset * 2;
        offset = next > span || next < offset ? span : next;
    }
}

DbMendRowidScan::Seek DbMendRowidScan::seekFrom(bool forwards, qint64 rowid)
{
    if (m_deadline.hasExpired()) {
        m_code = SQLITE_INTERRUPT;
        return Seek::Failed;
    }
    sqlite3_stmt *statement = forwards ? m_statements.forwardsFrom : m_statements.backwardsFrom;
    sqlite3_bind_int64(statement, 1, rowid);
    const int result = sqlite3_step(statement);
    Seek seek = Seek::Nothing;
    if (result == SQLITE_ROW) {
        const qint64 reached = sqlite3_column_int64(statement, 0);
        const DbMendRowKeys::Take take
            = forwards ? m_keys->canTakeForward(reached) : m_keys->canTakeBackward(reached);
        seek = take == DbMendRowKeys::Taken     ? Seek::Reaches
            : take == DbMendRowKeys::OutOfOrder ? Seek::Damage
                                                : Seek::Nothing;
    } else if ((result & 0xff) == SQLITE_CORRUPT) {
        seek = Seek::Damage;
    } else if (result != SQLITE_DONE) {
        seek = Seek::Failed;
        m_code = result;
    }
    sqlite3_reset(statement);
    return seek;
}

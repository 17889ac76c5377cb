/*
 * Measures record classes at run time and uses the result to fill objects with repeatable values,
 * print them as text and compare the prints, so a test can handle a record knowing only its type
 * name. The record descriptions are built once, and they join the hand-registered types in one
 * table of fill and dump functions keyed by type name. fill and dump look a type up there, and the
 * entries for records and containers call them again for members and elements. Values are printed
 * as path=value lines, which differences splits again to compare an actual dump with defaults and
 * expectations. Both tables are built on first use, the descriptions before the functions.
 */
#include "recordkit_p.h"

#include "records/contacts/crosterinfodata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/myprofiledata.h"
#include "records/contacts/presencedata.h"
#include "records/contacts/requestdata.h"
#include "records/contacts/searchuserdata.h"
#include "records/feed/capplicationdatanew.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoritedata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "records/feed/topicdata.h"
#include "records/feed/voteoptionitem.h"
#include "records/messages/latermsgdata.h"
#include "records/messages/messagedata.h"
#include "records/messages/seqrange.h"
#include "records/services/cservicenumdata.h"
#include "records/urgent/duumsgdata.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QNetworkProxy>
#include <QSize>

#include <cstring>
#include <cxxabi.h>
#include <memory>

namespace RecordKit {

// The demangler allocates its result with malloc, so the unique_ptr releases it with std::free.
// When demangling fails, status is not 0 and the mangled name is returned instead.
QString demangle(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 ? QString::fromLatin1(name.get()) : QString::fromLatin1(type.name());
}

namespace {

// Records whose members are private are measured by writing through their
// setters and finding where the value landed.
Record seqRangeRecord()
{
    Record record = describe<SeqRange>({});
    // The two values differ and fill more than 32 bits, so a match at an offset tells start from
    // end and cannot come from a narrower field.
    const SeqRange probe(0x1111111111LL, 0x2222222222LL);
    const char *bytes = reinterpret_cast<const char *>(&probe);
    // The wanted values are read back through the getters, so the search looks for what the object
    // reports and not for what the constructor was given.
    const qint64 wanted[] = { probe.start(), probe.end() };
    const char *names[] = { "m_start", "m_end" };
    for (int i = 0; i < 2; ++i) {
        // Only offsets that are multiples of 8 are tried, and the bound keeps the last read inside
        // the object. A value found nowhere adds no member, which then shows as a gap in the
        // layout.
        for (size_t offset = 0; offset + sizeof(qint64) <= sizeof(SeqRange);
             offset += sizeof(qint64)) {
            qint64 value;
            std::memcpy(&value, bytes + offset, sizeof value);
            if (value == wanted[i])
                record.members << Member { names[i], offset, sizeof(qint64), typeName<qint64>() };
        }
    }
    return record;
}

// Each text member gets its own probe text through its setter, and the object is then searched for
// that text. The m_text names are made up from the setter's number, so the third setter yields
// m_text3 wherever its text lies.
Record requestDataRecord()
{
    Record record = describe<RequestData>({});
    using Setter = void (RequestData::*)(QString);
    const Setter setters[]
        = { &RequestData::setText1, &RequestData::setText2, &RequestData::setText3,
            &RequestData::setText4, &RequestData::setText5, &RequestData::setText6,
            &RequestData::setText7, &RequestData::setText8 };
    RequestData probe;
    for (int i = 0; i < 8; ++i)
        (probe.*setters[i])(QStringLiteral("probe %1").arg(i + 1));
    for (int i = 0; i < 8; ++i) {
        // Each slot is read as a QString and compared, which follows the string's data pointer.
        // This relies on RequestData being made of QString members throughout; a member of another
        // type would need a different search.
        for (size_t offset = 0; offset + sizeof(QString) <= sizeof(RequestData);
             offset += sizeof(QString)) {
            const auto *text = reinterpret_cast<const QString *>(
                reinterpret_cast<const char *>(&probe) + offset);
            if (*text == QStringLiteral("probe %1").arg(i + 1))
                record.members << Member { QStringLiteral("m_text%1").arg(i + 1), offset,
                                           sizeof(QString), typeName<QString>() };
        }
    }
    return record;
}

// The array is described as N separate text members, so that a difference names the element.
// Element 3 lies at the offset of text plus three times sizeof(QString).
template<int N> Record carriedTextsRecord()
{
    Record record = describe<MessageCarriedTexts<N>>({});
    for (int i = 0; i < N; ++i)
        record.members << Member { QStringLiteral("text[%1]").arg(i),
                                   offsetof(MessageCarriedTexts<N>, text) + i * sizeof(QString),
                                   sizeof(QString), typeName<QString>() };
    return record;
}

// Record names have to be unique across these sources: findRecord returns the first record of a
// name, while in the function table the last one inserted replaces the others.
QVector<Record> buildRecords()
{
    QVector<Record> records;
    addGeneratedRecords(&records);
    addSharedRecordsII(&records);
    addOrgAndAttentionRecords(&records);
    records << seqRangeRecord() << requestDataRecord() << carriedTextsRecord<2>()
            << carriedTextsRecord<6>() << carriedTextsRecord<7>() << carriedTextsRecord<9>();
    return records;
}

// ---- generic fill and dump, by type name ----

struct TypeOps
{
    // Overwrites the object at the pointer with values derived from the seed. The object must
    // already be constructed, because the values are assigned to it.
    std::function<void(void *, int)> fill;
    // Returns lines whose paths are relative to the object. A line starting with an equals sign is
    // the value of the object itself.
    std::function<QStringList(const void *)> dump;
};

// Gives neighbouring members different seeds: seed 1 yields 38 for index 0 and 39 for index 1, and
// 38 in turn yields 1407 for index 0. The result lies between 0 and 1000002, so the seeds passed
// down are not negative and the remainders taken from them stay in range.
int childSeed(int seed, int index)
{
    return int((quint32(seed) * 37u + quint32(index) + 1u) % 1000003u);
}

// Puts a parent's name in front of a child's lines. With the prefix items, the line =size 2
// becomes items=size 2, and [0].id=7 becomes items.[0].id=7.
QStringList prefixed(const QString &prefix, const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out << (line.startsWith(QLatin1Char('=')) ? prefix + line : prefix + '.' + line);
    return out;
}

// Null and empty texts print differently, since differences treats the step from one to the other
// as a case of its own. The quotes also keep a text that reads <null> apart from a null one.
QString textValue(const QString &text)
{
    return text.isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + text + QLatin1Char('"');
}

QHash<QString, TypeOps> &opsTable();

// Registers a type that is printed as one line and therefore compared as a whole. Small containers
// go through here as well when their elements need no paths of their own.
template<typename T>
void addScalar(QHash<QString, TypeOps> *ops, std::function<T(int)> make,
               std::function<QString(const T &)> show)
{
    ops->insert(typeName<T>(),
                TypeOps { [make](void *p, int seed) { *static_cast<T *>(p) = make(seed); },
                          [show](const void *p) {
                              return QStringList { QLatin1Char('=')
                                                   + show(*static_cast<const T *>(p)) };
                          } });
}

// A filled list holds exactly two elements, whatever it held before. The dump starts with the
// size, so an empty list still has a line and a changed length shows up even if the elements look
// empty.
template<typename T> void addList(QHash<QString, TypeOps> *ops)
{
    ops->insert(typeName<QList<T>>(),
                TypeOps { [](void *p, int seed) {
                             auto *list = static_cast<QList<T> *>(p);
                             list->clear();
                             for (int k = 0; k < 2; ++k) {
                                 T element;
                                 // With seed 1 the elements are filled from seeds 38 and 39, so
                                 // they differ and a reader that swaps or repeats them is noticed.
                                 fill(typeName<T>(), &element, childSeed(seed, k));
                                 list->append(element);
                             }
                         },
                          [](const void *p) {
                              const auto *list = static_cast<const QList<T> *>(p);
                              QStringList lines { QStringLiteral("=size %1").arg(list->size()) };
                              for (int k = 0; k < list->size(); ++k)
                                  lines << prefixed(QStringLiteral("[%1]").arg(k),
                                                    dump(typeName<T>(), &list->at(k)));
                              return lines;
                          } });
}

// Records that hold lists or maps of their own type: the elements are filled
// one level deep only, so a fill ends.
int g_recursiveDepth = 0;

// The counter is shared by all recursive lists and maps, not kept per type. The outermost one gets
// its elements, and any recursive container inside those elements is left empty, even one of
// another type.
template<typename T> void addRecursiveList(QHash<QString, TypeOps> *ops)
{
    addList<T>(ops);
    // The plain functions are copied out before fill is replaced. Looking them up when the new
    // fill runs would find that same fill again. The dump needs no limit, because it ends with the
    // data.
    const TypeOps plain = ops->value(typeName<QList<T>>());
    (*ops)[typeName<QList<T>>()].fill = [plain](void *p, int seed) {
        static_cast<QList<T> *>(p)->clear();
        if (g_recursiveDepth > 0)
            return;
        ++g_recursiveDepth;
        plain.fill(p, seed);
        --g_recursiveDepth;
    };
}

// A filled map has one entry. Seed 5 gives the key k5 and an element filled from seed 186, and the
// recursive containers within that element stay empty.
template<typename T> void addRecursiveMap(QHash<QString, TypeOps> *ops)
{
    ops->insert(typeName<QMap<QString, T>>(),
                TypeOps { [](void *p, int seed) {
                             auto *map = static_cast<QMap<QString, T> *>(p);
                             map->clear();
                             if (g_recursiveDepth > 0)
                                 return;
                             ++g_recursiveDepth;
                             T element;
                             fill(typeName<T>(), &element, childSeed(seed, 0));
                             map->insert(QStringLiteral("k%1").arg(seed), element);
                             --g_recursiveDepth;
                         },
                          [](const void *p) {
                              const auto *map = static_cast<const QMap<QString, T> *>(p);
                              QStringList lines { QStringLiteral("=size %1").arg(map->size()) };
                              for (auto it = map->begin(); it != map->end(); ++it)
                                  lines << prefixed(QStringLiteral("[%1]").arg(it.key()),
                                                    dump(typeName<T>(), &it.value()));
                              return lines;
                          } });
}

// An owned sub-record: filled with a fresh allocation, dumped as its members
// or as null.
template<typename T> void addOwnedPointer(QHash<QString, TypeOps> *ops)
{
    ops->insert(typeName<T *>(),
                TypeOps { [](void *p, int seed) {
                             // The pointer is taken by reference so that the member itself is
                             // changed. It must be null or own an object made with new, because
                             // the old record is deleted first.
                             T *&record = *static_cast<T **>(p);
                             delete record;
                             record = new T;
                             // The seed is passed on unchanged, so a sub-record prints the same as
                             // a separate record of its type filled from that seed.
                             fill(typeName<T>(), record, seed);
                         },
                          [](const void *p) {
                              const T *record = *static_cast<T *const *>(p);
                              if (!record)
                                  return QStringList { QStringLiteral("=<null>") };
                              return dump(typeName<T>(), record);
                          } });
}

// A filled favourite holds the sub-records of one kind only, as a copy of it
// would; the kind follows the seed.
void keepSubRecordsOfKind(void *object, int seed)
{
    static const char *const kinds[]
        = { "serviceMessage", "serviceMixMessage", "chatMessage", "dynamicMessage", "webMessage" };
    auto *favorite = static_cast<FavoriteData *>(object);
    // The seed must not be negative, as it picks the array index. In a list of favourites filled
    // from seed 1, the first element has seed 38; 38 % 5 is 3, so it is a dynamicMessage and keeps
    // both dynamicRequest and dynamicMessage.
    const QString kind = QString::fromLatin1(kinds[seed % 5]);
    favorite->favoriteType = kind;
    // The pointer is set to null after the delete, because a later dump or fill of the same
    // favourite reads it again. The parameter is generic since the sub-records have different
    // types.
    const auto keepIf = [](bool keep, auto *&record) {
        if (!keep) {
            delete record;
            record = nullptr;
        }
    };
    keepIf(kind == QLatin1String("serviceMessage"), favorite->serviceMessage);
    keepIf(kind == QLatin1String("serviceMixMessage"), favorite->serviceMixMessage);
    keepIf(kind == QLatin1String("chatMessage"), favorite->chatMessage);
    keepIf(kind == QLatin1String("dynamicMessage"), favorite->dynamicRequest);
    keepIf(kind == QLatin1String("dynamicMessage"), favorite->dynamicMessage);
    keepIf(kind == QLatin1String("webMessage"), favorite->webMessage);
}

// Copies of these records take coreSign and coreUserId from the card and
// leave coreText empty; filled records follow that rule so that a faithful
// copy equals its source.
void normalizeCore(const QString &type, void *object)
{
    // The untyped pointer is cast to the object's real class first and only then converted to the
    // base. A direct cast to ContactCoreData would be wrong for a class whose base part does not
    // start at offset 0.
    ContactCoreData *core = nullptr;
    if (type == typeName<ContactCoreData>())
        core = static_cast<ContactCoreData *>(object);
    else if (type == typeName<FriendData>())
        core = static_cast<FriendData *>(object);
    else if (type == typeName<MyProfileData>())
        core = static_cast<MyProfileData *>(object);
    if (!core)
        return;
    core->coreSign = core->card.sign;
    core->coreUserId = core->card.userId;
    core->coreText = QString();
}

// While this runs, nothing may call fill or dump: both need the table being built here and would
// enter its initialization a second time. The functions stored below call them only later.
QHash<QString, TypeOps> buildOps()
{
    QHash<QString, TypeOps> ops;
    addScalar<QString>(
        &ops, [](int s) { return QStringLiteral("t%1").arg(s); }, textValue);
    // Adding 1 keeps a filled number from being 0, so a member that was not copied or read stands
    // out from a zero default. Seed 38 gives 39.
    addScalar<int>(
        &ops, [](int s) { return s % 100000 + 1; },
        [](const int &v) { return QString::number(v); });
    // The remainder keeps the value at 30000 or less, within the range of a short. The signed char
    // entry below stops at 100 for the same reason.
    addScalar<short>(
        &ops, [](int s) { return short(s % 30000 + 1); },
        [](const short &v) { return QString::number(v); });
    addScalar<signed char>(
        &ops, [](int s) { return static_cast<signed char>(s % 100 + 1); },
        [](const signed char &v) { return QString::number(v); });
    // qint64 is this type in Qt, so members recorded as qint64 are found here. Seeds from 4295 up
    // give values beyond 32 bits, which reveals a reader that cuts them short; seed 5000 gives
    // 5000015001.
    addScalar<long long>(
        &ops, [](int s) { return (long long)(s)*1000003LL + 1; },
        [](const long long &v) { return QString::number(v); });
    addScalar<unsigned long long>(
        &ops, [](int s) { return (unsigned long long)(s)*1000033ULL + 2; },
        [](const unsigned long long &v) { return QString::number(v); });
    // Odd seeds give true. Half of the filled flags therefore equal a false default, and a test
    // that depends on a flag has to choose its seed with that in mind.
    addScalar<bool>(
        &ops, [](int s) { return s % 2 == 1; },
        [](const bool &v) { return QString(v ? "true" : "false"); });
    addScalar<MucData::MucClassify>(
        &ops, [](int s) { return MucData::MucClassify(s % 3); },
        [](const MucData::MucClassify &v) { return QString::number(int(v)); });
    addScalar<PresenceData::ePcShowType>(
        &ops, [](int s) { return PresenceData::ePcShowType(s % 6); },
        [](const PresenceData::ePcShowType &v) { return QString::number(int(v)); });
    addScalar<QStringList>(
        &ops,
        [](int s) {
            return QStringList { QStringLiteral("a%1").arg(s), QStringLiteral("b%1").arg(s) };
        },
        [](const QStringList &v) { return QStringLiteral("[%1]").arg(v.join(',')); });
    // The second number is negative, so a lost sign is noticed: seed 5 prints as [5,-6].
    addScalar<QList<qint64>>(
        &ops,
        [](int s) {
            return QList<qint64> { s, -qint64(s) - 1 };
        },
        [](const QList<qint64> &v) {
            QStringList parts;
            for (qint64 n : v)
                parts << QString::number(n);
            return QStringLiteral("[%1]").arg(parts.join(','));
        });
    // The map is printed in key order, so equal maps give equal lines whatever the order of
    // insertion.
    addScalar<QMap<QString, QString>>(
        &ops,
        [](int s) {
            return QMap<QString, QString> { { QStringLiteral("k%1").arg(s),
                                              QStringLiteral("v%1").arg(s) } };
        },
        [](const QMap<QString, QString> &v) {
            QStringList parts;
            for (auto it = v.begin(); it != v.end(); ++it)
                parts << it.key() + ':' + it.value();
            return QStringLiteral("{%1}").arg(parts.join(','));
        });
    addScalar<QMap<QString, int>>(
        &ops,
        [](int s) {
            return QMap<QString, int> { { QStringLiteral("k%1").arg(s), s } };
        },
        [](const QMap<QString, int> &v) {
            QStringList parts;
            for (auto it = v.begin(); it != v.end(); ++it)
                parts << it.key() + ':' + QString::number(it.value());
            return QStringLiteral("{%1}").arg(parts.join(','));
        });
    // Seventeen significant digits are enough to tell any two different doubles apart, so rounding
    // in the print cannot hide a difference.
    addScalar<double>(
        &ops, [](int s) { return s + 0.5; },
        [](const double &v) { return QString::number(v, 'g', 17); });
    // The product wraps at 32 bits and spreads neighbouring seeds over distant colours, and the
    // top byte is forced to opaque. Seed 1 prints as #ff3779b1.
    addScalar<QColor>(
        &ops, [](int s) { return QColor::fromRgb(QRgb(0xff000000u | quint32(s) * 2654435761u)); },
        [](const QColor &v) { return v.isValid() ? v.name(QColor::HexArgb) : "<invalid>"; });
    // The extra 7 milliseconds show whether fractions of a second survive, and UTC keeps the print
    // the same in every time zone. Seed 38 gives 38.007 seconds after the epoch.
    addScalar<QDateTime>(
        &ops, [](int s) { return QDateTime::fromMSecsSinceEpoch(qint64(s) * 1000 + 7, Qt::UTC); },
        [](const QDateTime &v) {
            return v.isValid() ? v.toString(Qt::ISODateWithMs) : "<invalid>";
        });
    // The remainder keeps the port between 1 and 60000, inside 16 bits and never 0. Only the type,
    // host, port and user are printed, so proxies that differ in something else look equal.
    addScalar<QNetworkProxy>(
        &ops,
        [](int s) {
            return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("h%1").arg(s),
                                 quint16(s % 60000 + 1), QStringLiteral("u%1").arg(s));
        },
        [](const QNetworkProxy &v) {
            return QStringLiteral("%1 %2:%3 %4")
                .arg(int(v.type()))
                .arg(v.hostName())
                .arg(v.port())
                .arg(v.user());
        });

    addList<NoticeItem>(&ops);
    addList<PicMessageContent>(&ops);
    addList<GroupNoticeMember>(&ops);
    addList<ForwardSubMessage>(&ops);
    addList<ApprovalUser>(&ops);
    addList<RobotItem>(&ops);
    addList<RobotListEntry>(&ops);
    addList<CardMessageItem>(&ops);
    addList<RosterMemberItem>(&ops);
    addList<VoteOptionItem>(&ops);
    addList<LaterMsgItem>(&ops);
    addList<DingMsgFileInfo>(&ops);
    addList<DingMsgAckUser>(&ops);
    addList<DuuButtonItem>(&ops);
    addList<SeqRange>(&ops);
    addList<DynamicPraiseData>(&ops);
    addList<DynamicCommentData>(&ops);
    addList<TopicAdmin>(&ops);
    addList<FavoriteData>(&ops);
    addList<SearchUserData>(&ops);
    addOwnedPointer<FavoriteServiceData>(&ops);
    addOwnedPointer<FavoriteServiceMixData>(&ops);
    addOwnedPointer<FavoriteChatData>(&ops);
    addOwnedPointer<DynamicRequestData>(&ops);
    addOwnedPointer<DynamicResponseData>(&ops);
    addOwnedPointer<FavoriteWebData>(&ops);
    // A type whose members lead back to a list of itself must be registered this way. With
    // addList, each level would fill two more elements without end.
    addRecursiveList<DynamicResponseData>(&ops);
    addRecursiveList<CApplicationDataNew>(&ops);
    addRecursiveList<ServiceMenuItem>(&ops);
    addList<CSWorkGroupData>(&ops);
    addList<CServiceNumData>(&ops);
    addRecursiveMap<CApplicationDataNew>(&ops);
    addScalar<DynamicRequestData::DynamicReqType>(
        &ops,
        [](int s) {
            return s % 2 ? DynamicRequestData::TopicStatuses : DynamicRequestData::UserStatuses;
        },
        [](const DynamicRequestData::DynamicReqType &v) { return QString::number(int(v)); });
    addScalar<QList<QSize>>(
        &ops,
        [](int s) {
            return QList<QSize> { QSize(s, s + 1), QSize(s + 2, s + 3) };
        },
        [](const QList<QSize> &v) {
            QStringList parts;
            for (const QSize &size : v)
                parts << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            return QStringLiteral("[%1]").arg(parts.join(','));
        });

    // Records: member by member, through the table.
    for (const Record &record : records()) {
        // The members and the name are copied into the functions below, which outlive this loop.
        // Each member's seed comes from its position, so reordering a description changes the
        // filled values, but two fills from one seed still agree.
        const QVector<Member> members = record.members;
        const QString name = record.name;
        ops.insert(
            name,
            TypeOps { [members, name](void *p, int seed) {
                         for (int i = 0; i < members.size(); ++i)
                             fill(members.at(i).type, static_cast<char *>(p) + members.at(i).offset,
                                  childSeed(seed, i));
                         // The adjustments come after the loop, because they copy from the filled
                         // card and would otherwise be overwritten. The favourite's step likewise
                         // needs all its sub-records to exist before it drops those of other
                         // kinds.
                         normalizeCore(name, p);
                         if (name == typeName<FavoriteData>())
                             keepSubRecordsOfKind(p, seed);
                     },
                      [members](const void *p) {
                          QStringList lines;
                          for (const Member &m : members)
                              lines << prefixed(
                                  m.name, dump(m.type, static_cast<const char *>(p) + m.offset));
                          return lines;
                      } });
    }
    return ops;
}

QHash<QString, TypeOps> &opsTable()
{
    // Building the table asks for the record descriptions, so describing a record must not in turn
    // use this table.
    static QHash<QString, TypeOps> ops = buildOps();
    return ops;
}

} // namespace

// The list does not change once built, so pointers to its records stay valid and callers may keep
// them.
const QVector<Record> &records()
{
    static const QVector<Record> all = buildRecords();
    return all;
}

// Returns null for an unknown name; the callers in this file treat that as fatal.
const Record *findRecord(const QString &name)
{
    for (const Record &record : records()) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

// The type name must be that of the object's real class, since the pointer carries no type to
// check against. An unregistered name ends the program, so a new member type needs an entry in
// buildOps before any record holding it can be filled.
void fill(const QString &type, void *object, int seed)
{
    const auto it = opsTable().constFind(type);
    if (it == opsTable().constEnd())
        qFatal("RecordKit: no fill for type %s", qPrintable(type));
    it->fill(object, seed);
}

// A record whose first member is a QString named text, filled from seed 1, gives the line
// text="t38". The lines follow the order of the description.
QStringList dump(const QString &type, const void *object)
{
    const auto it = opsTable().constFind(type);
    if (it == opsTable().constEnd())
        qFatal("RecordKit: no dump for type %s", qPrintable(type));
    return it->dump(object);
}

// Looks at the record's own QString members only, not at texts in lists or sub-records. An empty
// text that is not null counts, which is the distinction this is for.
QStringList nonNullDefaultTexts(const QString &name)
{
    const Record *record = findRecord(name);
    if (!record)
        qFatal("RecordKit: unknown record %s", qPrintable(name));
    QStringList texts;
    record->withDefault([&](const void *object) {
        for (const Member &m : record->members) {
            if (m.type != typeName<QString>())
                continue;
            const auto *text
                = reinterpret_cast<const QString *>(static_cast<const char *>(object) + m.offset);
            if (!text->isNull())
                texts << m.name;
        }
    });
    return texts;
}

// Covers the record's own members of the listed types; a new enum member type has to be added to
// the list or it is passed over.
QStringList nonZeroDefaultNumbers(const QString &name)
{
    const Record *record = findRecord(name);
    if (!record)
        qFatal("RecordKit: unknown record %s", qPrintable(name));
    static const QStringList numberTypes = { typeName<int>(),
                                             typeName<short>(),
                                             typeName<signed char>(),
                                             typeName<long long>(),
                                             typeName<unsigned long long>(),
                                             typeName<bool>(),
                                             typeName<MucData::MucClassify>(),
                                             typeName<PresenceData::ePcShowType>(),
                                             typeName<DynamicRequestData::DynamicReqType>(),
                                             typeName<double>() };
    QStringList numbers;
    record->withDefault([&](const void *object) {
        for (const Member &m : record->members) {
            if (!numberTypes.contains(m.type))
                continue;
            const char *bytes = static_cast<const char *>(object) + m.offset;
            // Comparing bytes lets one loop serve numbers of every width. For a double this means
            // that negative zero is reported, because its sign bit is set.
            bool zero = true;
            for (size_t i = 0; i < m.size; ++i)
                zero = zero && bytes[i] == 0;
            if (!zero)
                numbers << m.name;
        }
    });
    return numbers;
}

namespace {

// Splits at the first equals sign, so a value may contain more of them: text="a=b" gives the path
// text and the value "a=b". The line =size 2 of a bare list gets the empty path.
QMap<QString, QString> byPath(const QStringList &lines)
{
    QMap<QString, QString> paths;
    for (const QString &line : lines) {
        const int equals = line.indexOf(QLatin1Char('='));
        paths.insert(line.left(equals), line.mid(equals + 1));
    }
    return paths;
}

// Knows the printed forms of empty values, so it has to follow the show functions in buildOps: if
// one prints its empty value in a new way, that form belongs here too.
bool isEmptyValue(const QString &value)
{
    static const QStringList empty
        = { QStringLiteral("<null>"), QStringLiteral("\"\""),     QStringLiteral("0"),
            QStringLiteral("false"),  QStringLiteral("[]"),       QStringLiteral("{}"),
            QStringLiteral("size 0"), QStringLiteral("<invalid>") };
    return empty.contains(value);
}

} // namespace

// Returns an empty text when all is as expected, otherwise one line per difference. The
// expectation lists only what should change. If a list grows to one element, expecting items=size
// 1 and items.[0].id=7 is enough; an element text printed as "" has no default to compare with and
// passes as empty.
QString differences(const QStringList &actual, const QStringList &defaults,
                    const QStringList &expected)
{
    const QMap<QString, QString> got = byPath(actual);
    const QMap<QString, QString> before = byPath(defaults);
    const QMap<QString, QString> wanted = byPath(expected);
    QStringList out;
    // The values are passed to arg in a single call, which keeps a percent sign and digit inside a
    // value from being taken for another place to fill.
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        if (!got.contains(it.key()))
            out << QStringLiteral("%1: missing, expected %2").arg(it.key(), it.value());
        else if (got.value(it.key()) != it.value())
            out << QStringLiteral("%1: %2, expected %3")
                       .arg(it.key(), got.value(it.key()), it.value());
    }
    // The second pass looks for changes nobody asked for. A size line has a default, so a list
    // going from size 0 to size 1 is reported unless expected, even if its new element is empty
    // throughout.
    for (auto it = got.begin(); it != got.end(); ++it) {
        if (wanted.contains(it.key()))
            continue;
        // Readers give an empty text for a missing key where the record held a
        // null one; tables name the members where that difference matters.
        const bool unchanged = before.contains(it.key())
            ? before.value(it.key()) == it.value()
                || (before.value(it.key()) == QLatin1String("<null>")
                    && it.value() == QLatin1String("\"\""))
            : isEmptyValue(it.value());
        if (!unchanged)
            out << QStringLiteral("%1: %2, not expected to change").arg(it.key(), it.value());
    }
    return out.join(QLatin1Char('\n'));
}

// Gives a header line for the record and then one indented line per member with offset, size and
// type, in the order of the description. Equal layouts give equal texts only if the members are
// listed in the same order.
QString layoutText(const Record &record)
{
    QString text = QStringLiteral("%1 size %2 align %3\n")
                       .arg(record.name)
                       .arg(record.size)
                       .arg(record.align);
    for (const Member &m : record.members)
        text += QStringLiteral("  %1 %2 %3 %4\n").arg(m.name).arg(m.offset).arg(m.size).arg(m.type);
    return text;
}

} // namespace RecordKit

// Repainting the emoji-pack manager's add list of 50 packs whose covers lie on
// disk (60 x 60 to 400 x 400 PNGs) against a bare QListView of the same 50
// rows whose delegate draws the same covers from pixmaps held in memory, in
// the same run, in alternating rounds. Prints both medians and their ratio
// (mark 2). The default and --full runs repaint the same 50 rows (--full in
// more rounds); --smoke a few rounds.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "packwindow/cloudemoticonmanagerlistview.h"
#include "records/account/emojipacketdetail.h"
#include "records/account/loginuserinfo.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPacks = 50;
constexpr double kRatioLimit = 2.0;

// A bare row: the cover from memory, the two texts and an outlined button.
class BareDelegate : public QStyledItemDelegate
{
public:
    explicit BareDelegate(const QVector<QPixmap> &covers)
        : m_covers(covers)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->fillRect(row, Qt::white);
        painter->drawPixmap(QRect(row.x() + 15, row.y() + 6, 60, 60), m_covers.at(index.row()));
        painter->setPen(QColor("#444444"));
        painter->drawText(QRect(row.x() + 83, row.y() + 18, 516, 20), index.data().toString());
        painter->setPen(QColor("#999999"));
        painter->drawText(QRect(row.x() + 83, row.y() + 41, 516, 20), index.data().toString());
        painter->setPen(QColor("#34BB9C"));
        const QRect button(row.right() - 70, row.y() + 26, 50, 24);
        painter->drawRoundedRect(button, 2, 2);
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("add"));
        painter->restore();
    }

private:
    QVector<QPixmap> m_covers;
};

QString writeCover(const QString &folder, int index)
{
    const int side = 60 + (index * 340) / (kPacks - 1);
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((index * 29) % 360, 140, 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6));
    painter.end();
    const QString path = folder + QStringLiteral("/cover-%1.png").arg(index);
    image.save(path, "PNG");
    return path;
}

void repaint(QListView *list)
{
    list->viewport()->repaint();
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int rounds = smoke ? 3 : size == BenchMark::Size::Full ? 201 : 41;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppContext context;
    LoginUserInfo account;
    account.userId = QStringLiteral("bench");
    context.setLoginUserInfo(&account);
    CommonFun::setAppContext(&context);

    QList<EmojiPacketDetail> packs;
    QStringList covers;
    QVector<QPixmap> pixmaps;
    for (int i = 0; i < kPacks; ++i) {
        covers.append(writeCover(home.path(), i));
        pixmaps.append(QPixmap(covers.last()));
        EmojiPacketDetail pack;
        pack.packetId = QStringLiteral("pack-%1").arg(i);
        pack.name = QStringLiteral("Pack %1").arg(i);
        pack.introduction = QStringLiteral("Fifty packs of faces, number %1").arg(i);
        packs.append(pack);
    }

    // Both lists show every row: the cap of 550 is lifted for the measure.
    CloudEmoticonManagerListView list;
    list.resize(700, kPacks * 76);
    list.setPacketList(packs);
    for (int i = 0; i < kPacks; ++i)
        list.updatePacketCover(packs.at(i).packetId, covers.at(i));
    list.setFixedHeight(kPacks * 76);
    list.show();

    QStandardItemModel model;
    for (const EmojiPacketDetail &pack : qAsConst(packs)) {
        auto *item = new QStandardItem(pack.name);
        item->setSizeHint(QSize(700, 76));
        model.appendRow(item);
    }
    QListView bare;
    BareDelegate delegate(pixmaps);
    bare.setModel(&model);
    bare.setItemDelegate(&delegate);
    bare.resize(700, kPacks * 76);
    bare.show();
    QApplication::processEvents();
    // One paint each first: the add list decodes its covers once per file.
    repaint(&list);
    repaint(&bare);

    const AlternatingTimes times = alternateMs(
        rounds, [] {}, [&] { repaint(&list); }, [&] { repaint(&bare); });
    reportRatio("add list, 50 rows, covers on disk", times.oursMedian(), times.baselineMedian());
    CommonFun::setAppContext(nullptr);
    if (!smoke)
        BenchMark::ratio("add list / bare list, 50 rows, covers on disk, repaint time",
                         times.ratio(), kRatioLimit);
    return 0;
}

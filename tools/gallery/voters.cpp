// Part of the votes area: the voters window of one option over a plain host:
// 40 voters, half of them with their own round head pictures and half with
// the default head, the option with its picture; the failure page with its
// retry button, the degraded-service page without; the export button greyed
// while the pages an export needs are loading. Nothing goes to the network.
#include "core/commonfun.h"
#include "core/mainsignalsender.h"
#include "dialogcloser.h"
#include "gallery.h"
#include "shared/voteoptionpicture.h"
#include "voters/voteoptiondetail.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window as the demo's vote windows hold it, asking the service nothing.
class OfflineVoters : public VoteOptionDetail
{
public:
    using VoteOptionDetail::VoteOptionDetail;

protected:
    void requestVoterPage(int) override { }
};

// A head picture: a person's head and shoulders on a ground of its own hue.
QString headPicture(const QString &folder, int number)
{
    const int hue = (number * 47) % 360;
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(hue, 70, 235));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 120, 120));
    painter.drawEllipse(QPointF(60, 128), 46, 40);
    painter.setBrush(QColor(240, 200, 170));
    painter.drawEllipse(QPointF(60, 52), 24, 27);
    painter.setBrush(QColor::fromHsv((hue + 30) % 360, 150, 60));
    painter.drawChord(QRectF(34, 22, 52, 40), 0, 180 * 16);
    painter.end();
    const QString path = folder + QStringLiteral("/head%1.png").arg(number);
    picture.save(path);
    return path;
}

// The option's picture in the cache: a cup of tea.
QString teaPicture()
{
    const QString objectId = QStringLiteral("voters-tea.png");
    const QSize size = CommonFun::scaleSizeByDpi(QSize(142, 142));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(250, 240, 215));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size.width() / 142.0, size.height() / 142.0);
    painter.setPen(QPen(QColor(120, 80, 40), 6));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawRoundedRect(QRectF(32, 52, 64, 58), 10, 10);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(86, 62, 30, 30), -90 * 16, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 170, 60));
    painter.drawEllipse(QRectF(38, 56, 52, 12));
    painter.end();
    QDir().mkpath(VoteOptionPicture::cacheFolder());
    picture.save(VoteOptionPicture::cachePath(objectId));
    return objectId;
}

QList<VoteOptionSelectInfo> fortyVoters()
{
    static const char *const names[]
        = { "张伟", "李娜", "王强", "刘洋", "陈静", "杨帆", "赵磊", "黄敏" };
    const qint64 start = QDateTime(QDate::currentDate(), QTime(9, 0)).toMSecsSinceEpoch();
    QList<VoteOptionSelectInfo> voters;
    for (int i = 0; i < 40; ++i) {
        VoteOptionSelectInfo voter;
        voter.userId = QStringLiteral("voter%1").arg(i);
        voter.userName = QString::fromUtf8(names[i % 8]) + QString::number(i / 8 + 1);
        voter.employeeCode = QStringLiteral("E%1").arg(1000 + i);
        voter.subTime = start - qint64(i) * 7 * 60000;
        voters << voter;
    }
    return voters;
}

VoteOptionItem teaOption(int selectNum)
{
    VoteOptionItem option;
    option.optionId = QStringLiteral("o1");
    option.title = QStringLiteral("绿茶");
    option.objectId = teaPicture();
    option.selectNum = selectNum;
    return option;
}

struct Host
{
    Host()
        : window(new OfflineVoters(&host))
    {
        host.resize(CommonFun::scaleSizeByDpi(QSize(600, 400)));
        // A palette, not a style sheet: a sheet would reach the window too.
        QPalette ground = host.palette();
        ground.setColor(QPalette::Window, QColor(0xd9, 0xde, 0xde));
        host.setPalette(ground);
        host.setAutoFillBackground(true);
        window->move((host.width() - window->width()) / 2, (host.height() - window->height()) / 2);
        window->show();
    }
    QWidget host;
    OfflineVoters *window;
};

} // namespace

int galleryVoters(GalleryWriter &writer)
{
    QTemporaryDir heads;
    {
        Host list;
        list.window->setOptionInfo(QStringLiteral("v1"), teaOption(40), true);
        const QList<VoteOptionSelectInfo> voters = fortyVoters();
        list.window->setVoteUsers(true, voters, 200);
        // Every other voter's own picture arrives, as the peer core reports it.
        for (int i = 0; i < 15; i += 2)
            emit MainSignalSender::instance()->signal_UpdateFrdHead(voters[i].userId,
                                                                    headPicture(heads.path(), i));
        writer.save(&list.host, QStringLiteral("voters-list"));
    }
    {
        Host failed;
        failed.window->setOptionInfo(QStringLiteral("v1"), teaOption(40), true);
        failed.window->setVoteUsers(false, {}, 500);
        writer.save(&failed.host, QStringLiteral("voters-failed-retry"));
    }
    {
        Host degraded;
        degraded.window->setOptionInfo(QStringLiteral("v1"), teaOption(40), true);
        degraded.window->setVoteUsers(false, {}, 999);
        writer.save(&degraded.host, QStringLiteral("voters-degraded"));
    }
    {
        // 1000 of 2500 loaded: the export waits for pages 2 and 3.
        Host loading;
        loading.window->setOptionInfo(QStringLiteral("v1"), teaOption(2500), false);
        QList<VoteOptionSelectInfo> voters;
        for (int i = 0; i < 25; ++i)
            voters << fortyVoters();
        loading.window->setVoteUsers(true, voters.mid(0, 1000), 200);
        loading.host.show();
        const QString target = heads.filePath(QStringLiteral("voters.xlsx"));
        DialogCloser closer(
            [target](QFileDialog *dialog) { DialogCloser::choose(dialog, target); });
        QTest::mouseClick(loading.window->findChild<QPushButton *>(QStringLiteral("btnExport")),
                          Qt::LeftButton);
        writer.save(&loading.host, QStringLiteral("voters-export-loading"));
    }
    return writer.failures();
}

// The enterprise list's delegate against Qt's default delegate: 500 rows of
// the same model painted into one image by a bare QListView each, in the
// same run, in alternating rounds. The delegate draws a picture, two texts
// and a glyph per row; its mark is 4 times the default delegate's time. The
// default and --full runs paint 500 rows (--full in more rounds); --smoke 50,
// briefly.
#include "benchalternating.h"
#include "benchmark.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "multicompanylistview.h"
#include "multicompanylistviewdelegate.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <cstdio>

namespace {

QList<MULTIPLEVCARD> enterprises(int count)
{
    QList<MULTIPLEVCARD> cards;
    for (int i = 0; i < count; ++i) {
        MULTIPLEVCARD card;
        card.companyName = QStringLiteral("示例企业第%1号分公司（华东区域运营中心）").arg(i);
        card.companyCode = QStringLiteral("88%1").arg(i, 4, 10, QLatin1Char('0'));
        cards << card;
    }
    return cards;
}

// Paints every row of `view`'s model with its delegate into one image.
void paintAll(QListView *view, QImage *image)
{
    QPainter painter(image);
    QStyleOptionViewItem option;
    option.initFrom(view);
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        option.rect = QRect(0, row * 50 % image->height(), 270, 50);
        const QModelIndex index = model->index(row, 0);
        option.text = index.data(MultiCompanyListView::CompanyNameRole).toString();
        view->itemDelegate()->paint(&painter, option, index);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    AppContext context;
    CommonFun::setAppContext(&context);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int rows = smoke ? 50 : 500;
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 51 : 15;

    MultiCompanyListView ours;
    ours.setCompanyList(enterprises(rows));
    // The same model under Qt's default delegate, showing the names.
    QListView bare;
    bare.setModel(ours.model());
    bare.setItemDelegate(new QStyledItemDelegate(&bare));
    auto *model = qobject_cast<QStandardItemModel *>(ours.model());
    for (int row = 0; row < model->rowCount(); ++row)
        model->item(row)->setText(model->item(row)->data(MultiCompanyListView::CompanyNameRole)
                                      .toString());

    QImage image(270, 1000, QImage::Format_ARGB32_Premultiplied);
    const auto clear = [&image] { image.fill(Qt::white); };
    // Once each untimed: fonts and the picture are loaded.
    paintAll(&ours, &image);
    paintAll(&bare, &image);
    const AlternatingTimes times = alternateMs(
        rounds, clear, [&] { paintAll(&ours, &image); }, [&] { paintAll(&bare, &image); });
    std::printf("enterprise list, %d rows: delegate %.2f ms, default delegate %.2f ms, "
                "ratio %.2f (mark 4)\n",
                rows, times.oursMedian(), times.baselineMedian(), times.ratio());
    if (!smoke)
        BenchMark::ratio("delegate / default delegate, 500 rows, paint time", times.ratio(), 4.0);
    CommonFun::setAppContext(nullptr);
    return 0;
}

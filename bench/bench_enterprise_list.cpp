// The enterprise list's delegate against Qt's default delegate: 500 rows of
// the same model painted into one image by a bare QListView each, in the
// same run. The delegate draws a picture, two texts and a glyph per row; it
// must stay within 4 times the default delegate's time. Plain timed program;
// --smoke runs it briefly and does not judge the ratio.
#include "benchtiming.h"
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
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rows = smoke ? 50 : 500;
    const int rounds = smoke ? 1 : 9;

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
    const double oursMs = medianMs(rounds, clear, [&] { paintAll(&ours, &image); });
    const double bareMs = medianMs(rounds, clear, [&] { paintAll(&bare, &image); });
    const double ratio = bareMs > 0 ? oursMs / bareMs : 0;
    std::printf("enterprise list, %d rows: delegate %.2f ms, default delegate %.2f ms, "
                "ratio %.2f (limit 4)\n",
                rows, oursMs, bareMs, ratio);
    CommonFun::setAppContext(nullptr);
    if (smoke)
        return 0;
    return ratio <= 4.0 ? 0 : 1;
}

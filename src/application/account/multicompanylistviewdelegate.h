#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Paints one enterprise row: the company picture, the name, the code and the
// status glyph, in the accent colour for the logged-in enterprise. Nothing
// of the base's background, selection or hover is drawn.
class MultiCompanyListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MultiCompanyListViewDelegate(QObject *parent = nullptr);
    ~MultiCompanyListViewDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // Every row shows the same picture: loaded at the first paint, then kept.
    mutable QPixmap m_companyPicture;
};

#pragma once

#include "records/contacts/multiplevcard.h"

#include <QListView>
#include <QMap>

class MultiCompanyListViewDelegate;
class QStandardItem;
class QStandardItemModel;

// The enterprises of the user's mobile number, one row per record, the
// logged-in one drawn in the accent colour. A release on a row reports that
// row's record.
class MultiCompanyListView : public QListView
{
    Q_OBJECT

public:
    enum Roles {
        CurrentCompanyRole = Qt::UserRole + 127,
        CompanyCodeRole = Qt::UserRole + 143,
        CompanyNameRole = Qt::UserRole + 161,
    };

    explicit MultiCompanyListView(QWidget *parent = nullptr);
    ~MultiCompanyListView() override;

    // Replaces the rows and fixes the view's height to show them, up to its
    // maximum height.
    void setCompanyList(const QList<MULTIPLEVCARD> &list);

signals:
    void signal_ItemClicked(MULTIPLEVCARD result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStandardItemModel *m_model;
    MultiCompanyListViewDelegate *m_delegate;
    QMap<QString, QStandardItem *> itemMap;
    QMap<QString, MULTIPLEVCARD> cardMap;
};

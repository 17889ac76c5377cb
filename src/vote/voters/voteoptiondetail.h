#pragma once

#include "records/feed/voteoptionitem.h"
#include "records/feed/voteoptionselectinfo.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class VoteOptionDetail;
}
class QStandardItem;
class QStandardItemModel;
class QTimer;
class TableViewDelegate;
struct HttpResponseData;

// Who voted for one option: an overlay inside the vote window that shows the
// option and its voters, three cells to a row (round head, name, time). The
// voters come from the service in pages of 1000; cells are made 15 at a time
// as the user scrolls to the bottom, and the next page is asked for when
// fewer than 17 loaded voters lack a cell. Head pictures missing on disk are
// asked of the peer core, one contact a second. A click on a cell opens the
// voter's contact card. The export saves every voter of the option to an
// .xlsx workbook, loading the missing pages first.
//
// A page of fewer than 1000 voters is the service's last: loading ends there
// even when the option's count promised more.
class VoteOptionDetail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kServerPageSize = 1000;

    explicit VoteOptionDetail(QWidget *parent = nullptr);
    ~VoteOptionDetail() override;

    void setOptionInfo(const QString &voteId, const VoteOptionItem &option, bool showPicture);
    // The first page of voters; a new first page replaces the earlier display.
    void setVoteUsers(bool bSucced, const QList<VoteOptionSelectInfo> &datalist, int nStatusCode);

    void setVoteItemPic(const QString &strObjectId);
    static bool resizePic(QString strFilePath);
    // Writes every loaded voter to fileName and shows the outcome.
    void writeExportFile(const QString &fileName);

    // The spreadsheet helper the export starts; empty: the one beside the program.
    void setSpreadsheetHelper(const QString &path) { m_strSpreadsheetHelper = path; }

    QList<VoteOptionSelectInfo> voterList() const { return m_voterList; }
    bool isFetching() const { return m_bFetching; }
    bool allShown() const { return m_bAllShown; }

signals:
    void signal_close();

public slots:
    void slot_ScrollBarValueChang(int value);
    void slot_getVoteUserFinished(bool bSucced, QList<VoteOptionSelectInfo> datalist, int nCode = 0,
                                  int nStatusCode = 200);
    void slot_retry();
    void slot_getVcard();
    void slot_UpdateFrdHead(QString strJid, QString strFilePath);
    void slot_showVcard(QModelIndex nIndex);
    void slot_close();
    void slot_downPicDone(const HttpResponseData &repData);
    void slot_exportOptionDetail();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Asks the service for one page of voters; its answer reaches
    // slot_getVoteUserFinished unless a new first page came meanwhile.
    virtual void requestVoterPage(int pageNo);

private:
    void applyStyles();
    void clearDisplay();
    void makeCell(int position, bool withYear);
    QString getHeadPath(const QString &jid);
    void requestNextPage();
    bool needsMorePages() const;
    void exportContinuation(bool succeeded);
    void showNotice(const QString &text);

    Ui::VoteOptionDetail *ui;
    QString m_strVoteId;
    QString m_strOptionId;
    VoteOptionItem m_option;
    QStandardItemModel *m_pModel = nullptr;
    TableViewDelegate *m_pDelegate = nullptr;
    QList<VoteOptionSelectInfo> m_voterList;
    int m_nPageNo = 1;
    int m_nPageSize = 15;
    bool m_bAllShown = false;
    int m_nCellCount = 0; // voters with a cell: the first of them
    QStringList m_pendingJids;
    QStringList m_requestedJids;
    // Every jid in one of the two lists, for the look-up a cell makes.
    QSet<QString> m_listedJids;
    QTimer *m_pVcardTimer = nullptr;
    QString m_strPicPath;
    QMap<QString, QStandardItem *> m_mapVoterItems;
    bool m_bFetching = false;
    QString m_strExportFile;
    // The service has no voters beyond those loaded.
    bool m_bLoadComplete = false;
    // Counts first deliveries; a page asked for before the latest one is dropped.
    int m_nDelivery = 0;
    QString m_strSpreadsheetHelper;
    QString m_strMyJid;
    QString m_strMyHeadPath;
};

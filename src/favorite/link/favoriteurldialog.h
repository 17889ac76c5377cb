#pragma once

#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace Ui {
class favoiteUrlDialog;
}

// The favourites panel's link page: a favourited service card's or web
// link's page in an embedded view, behind a loading notice, with a failure
// notice when the load fails or takes longer than 15 s. Links clicked in the
// page stay in the view; pop-ups open in embedded browser windows. One per
// process (instance), put into the panel's link page.
class FavoriteUrlDialog : public QWidget
{
    Q_OBJECT

public:
    static FavoriteUrlDialog *instance();
    ~FavoriteUrlDialog() override;

    // Shows the loading notice and loads the address ("http://" put in front
    // of one without a web scheme).
    void loadUrl(QString url);
    // An address inside the maker's own network.
    static bool isInnerUrl(const QString &url);
    bool isLoading() const { return m_loadPending; }
    void initConnect();
    void retranslateTexts();

    // What tests and the gallery read: 0 failure, 1 loading, 2 the page.
    int shownPage() const;
    QString requestedUrl() const { return m_url; }
    QWidget *view() const;

public slots:
    void slot_openLink(QUrl url);
    void slot_loadFinished(bool res);
    void slot_timeoutLoad();
    void slot_loadProgress(int progress);
    void slot_notifyBrowserPopup(QString target_url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit FavoriteUrlDialog(QWidget *parent = nullptr);

    Ui::favoiteUrlDialog *ui;
    QString m_url;
    bool m_loadPending = false;
    bool m_browserReady = false;
    QTimer *m_loadTimer = nullptr;
    const QString m_labelStyle
        = QStringLiteral("QLabel{font: 14px '微软雅黑';color: rgba(%1, %2)}");
};

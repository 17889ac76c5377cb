#include "pagekindtable.h"

namespace {

QVector<PageKind> buildRows()
{
    QVector<PageKind> rows;

    PageKind captcha;
    captcha.clientName = QStringLiteral("QCaptchaPlatform");
    captcha.delegateName = QStringLiteral("QCaptchaPlatformRD");
    captcha.keywords = QStringList { QStringLiteral("CaptchaPlatformIndex.html") };
    captcha.windowProperty = QStringLiteral("imJsInterface");
    captcha.callTag = QStringLiteral("CaptchaPlatform");
    captcha.eventTag = QStringLiteral("CaptchaPlatform");
    captcha.functions = QStringList { QStringLiteral("slot_setToken"),
                                      QStringLiteral("slot_cancelToken"),
                                      QStringLiteral("getAuthList"),
                                      QStringLiteral("startSetCaptchaTokenUI"),
                                      QStringLiteral("startCancelCaptchaTokenUI"),
                                      QStringLiteral("startSetTicketUI") };
    rows << captcha;

    return rows;
}

} // namespace

const QVector<PageKind> &PageKindTable::rows()
{
    static const QVector<PageKind> table = buildRows();
    return table;
}

int PageKindTable::indexOf(const QVector<PageKind> &rows, const QString &clientName)
{
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).clientName == clientName)
            return row;
    }
    return -1;
}

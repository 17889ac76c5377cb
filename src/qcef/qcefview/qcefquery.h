#pragma once

#include "qcefview/qcefviewexport.h"

#include <QMetaType>
#include <QString>

// One page query ("QCefQuery" called by a page): the request text and the
// router's id, and the answer a view fills in through setResponseResult before
// handing the same object to QCefView::responseQCefQuery.
class QCEFVIEW_EXPORT QCefQuery
{
public:
// The accessors return const values: the plug-ins link against these signatures.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
    QCefQuery();
    QCefQuery(QString req, qint64 query);
    ~QCefQuery();

    // The name the plug-ins link against, misspelt as it is.
    const QString reqeust() const;
    const qint64 id() const;
    const QString response() const;
    const bool result() const;
    const int error() const;

    void setResponseResult(bool success, const QString &response, int error = 0) const;
#pragma GCC diagnostic pop

private:
    qint64 id_ = -1;
    QString request_;
    mutable QString response_;
    mutable bool result_ = false;
    mutable int error_ = 0;

    static int TYPEID;
};

Q_DECLARE_METATYPE(QCefQuery)

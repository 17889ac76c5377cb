/*
 * Carries a page's request to a view and the view's answer back. Request and id are fixed at
 * construction, while the answer fields are mutable, so a slot that receives a const query can
 * still fill them in.
 */
#include "qcefview/qcefquery.h"

#pragma GCC diagnostic ignored "-Wignored-qualifiers"

// Before main: queries travel through queued connections from the start.
int QCefQuery::TYPEID = qRegisterMetaType<QCefQuery>("QCefQuery");

QCefQuery::QCefQuery() = default;

QCefQuery::QCefQuery(QString req, qint64 query)
    : id_(query)
    , request_(std::move(req))
{ }

QCefQuery::~QCefQuery() = default;

const QString QCefQuery::reqeust() const
{
    return request_;
}

const qint64 QCefQuery::id() const
{
    return id_;
}

const QString QCefQuery::response() const
{
    return response_;
}

const bool QCefQuery::result() const
{
    return result_;
}

const int QCefQuery::error() const
{
    return error_;
}

// Overwrites all three fields, so the last call before responseQCefQuery counts. Other copies of
// the query keep their own answer.
void QCefQuery::setResponseResult(bool success, const QString &response, int error) const
{
    result_ = success;
    response_ = response;
    error_ = error;
}

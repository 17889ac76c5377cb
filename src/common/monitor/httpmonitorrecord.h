#pragma once

#include <QString>

// The timing sample of one HTTP request, which every API client fills when its
// reply arrives and hands to the monitor. Its line holds the first nine
// fields; the request body and the result code only feed the custom record of
// a failed request.
class HttpMonitorRecord
{
public:
    // Every field empty but beginTime, which is now.
    HttpMonitorRecord();

    QString beginTime;
    QString url;
    QString reserved;
    QString statusCode;
    QString elapsedMs;
    QString length;
    QString responseSize;
    QString errorText;
    QString errorCode;
    QString requestBody;
    QString resultCode;

    // Clears the error text and code, so the next request of the same client
    // does not repeat an old error. Called right after reporting.
    void clearAfterReport();

    // statusCode as a decimal number; 0 when it is not one.
    int statusNumber() const;
    // A status of 400 or more, a network error code or a business result code.
    bool isFailure() const;

    QString toLine() const;
};

/*
 * Defaults the special members out of line, so the class's users need not generate them
 * themselves.
 */
#include "httptransferrequest.h"

HttpTransferRequest::HttpTransferRequest() = default;
HttpTransferRequest::HttpTransferRequest(const HttpTransferRequest &other) = default;
HttpTransferRequest &HttpTransferRequest::operator=(const HttpTransferRequest &other) = default;
HttpTransferRequest::~HttpTransferRequest() = default;

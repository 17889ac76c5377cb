/*
 * Ties a transfer type to its service address, which setType() fetches from the endpoint functions
 * at the moment of the call.
 */
#include "records/messages/httptransferrequest.h"

#include "constants/endpointregistry.h"

HttpTransferRequest::HttpTransferRequest() = default;
HttpTransferRequest::HttpTransferRequest(const HttpTransferRequest &other) = default;
HttpTransferRequest &HttpTransferRequest::operator=(const HttpTransferRequest &other) = default;
HttpTransferRequest::~HttpTransferRequest() = default;

void HttpTransferRequest::setType(const int &type)
{
    this->type = type;
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 13:
        url = getUrlCenterImUploadFile();
        break;
    case 4:
    case 5:
    case 6:
    case 14:
        url = getUrlCenterImDownloadObject();
        break;
    case 10:
        url = getUrlCenterCloudGetDownloadUrl();
        break;
    // The type is already stored here but the url is not touched: going from 4 to 7 keeps the
    // download address.
    default:
        break;
    }
}

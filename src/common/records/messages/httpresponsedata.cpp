/*
 * Defines the record's special members as defaulted, so a copy takes over every field unchanged.
 */
#include "records/messages/httpresponsedata.h"

HttpResponseData::HttpResponseData() = default;
HttpResponseData::HttpResponseData(const HttpResponseData &other) = default;
HttpResponseData &HttpResponseData::operator=(const HttpResponseData &other) = default;
HttpResponseData::~HttpResponseData() = default;

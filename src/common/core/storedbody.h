#pragma once

class QNetworkRequest;

// The one way a request asks for its reply body as the server stores it
// ("Accept-Encoding: identity"), for every reader of whole bodies. Without it
// Qt offers gzip and deflate and inflates a compressed body a whole network
// read at a time, before any bound on arriving bytes sees it: a few kilobytes
// could take gigabytes. With the header set by the caller, Qt hands the bytes
// over as they arrive, never inflated, so what a reply holds is what arrived.
// A request that already names an encoding keeps it (Qt inflates none then
// either).
void askForStoredBody(QNetworkRequest *request);

// The page test, as PageTest does it in the program: local pages and pages of
// the service's own hosts (or of a rule's host role) only; a keyword counts in
// the path, or in path, "#" and fragment when it holds "#". Runs before any
// page script. Addresses are parsed as the engine parses them, so a "\" ends
// the authority ("https://evil.test\@own.host/" is evil.test); like PageTest,
// a user part holding an encoded backslash passes no test.
var rows = table.rows;

function holdsBackslash(address) {
    return /%5c/i.test(address.username + ':' + address.password);
}

function isWebAddress(address) {
    return (address.protocol === 'http:' || address.protocol === 'https:')
        && !holdsBackslash(address);
}

function isBridgeAddress(address) {
    if (address.protocol === 'file:' || address.protocol === 'qrc:')
        return true;
    if (!isWebAddress(address))
        return false;
    return table.hosts.indexOf(address.hostname.toLowerCase()) >= 0;
}

function passesTest(row, href) {
    var address;
    try {
        address = new URL(href);
    } catch (error) {
        return false;
    }
    var web = isWebAddress(address);
    var path = address.pathname;
    var routed = path + '#' + address.hash.substring(1);
    for (var index = 0; index < row.tests.length; ++index) {
        var rule = row.tests[index];
        var served = rule.hosts === null
            ? isBridgeAddress(address)
            : web && rule.hosts.indexOf(address.hostname.toLowerCase()) >= 0;
        var searched = rule.keyword.indexOf('#') >= 0 ? routed : path;
        if (served && searched.indexOf(rule.keyword) >= 0)
            return true;
    }
    return false;
}

// The rows whose test the address passes, in table order.
function acceptedRows(href) {
    var accepted = [];
    for (var index = 0; index < rows.length; ++index) {
        if (passesTest(rows[index], href))
            accepted.push(index);
    }
    return accepted;
}

// The rows of this document. A web page without its origin holds none: it is
// sandboxed, by its frame element or by a Content-Security-Policy header that
// no element shows, in any frame, the main one too.
function documentRows() {
    if (/^https?:$/.test(location.protocol) && self.origin === 'null')
        return [];
    return acceptedRows(location.href);
}

function rowOfClient(clientName) {
    for (var index = 0; index < rows.length; ++index) {
        if (rows[index].client === clientName)
            return index;
    }
    return -1;
}

function rowSends(row, method) {
    return row.functions.indexOf(method) >= 0
        && (row.sends.length === 0 || row.sends.indexOf(method) >= 0);
}

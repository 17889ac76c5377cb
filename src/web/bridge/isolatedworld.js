// The bridge's own half, in an isolated world page scripts cannot reach. The
// main frame holds the page's channel (object "QCefClient"); every other
// frame reaches it through a private MessagePort handed to the main frame.
var accepted = documentRows();
var kindNames = accepted.map(function (index) { return rows[index].client; });
var isMainFrame = window === window.top;
var frameId = 0;
if (accepted.length) {
    var random = new Uint32Array(1);
    while (frameId === 0) {
        crypto.getRandomValues(random);
        frameId = random[0] & 0x7fffffff;
    }
}

// Query ids the page's half hands out: counted from 1, and within what the
// program reads as a number.
function isQueryId(id) {
    return Number.isSafeInteger(id) && id >= 1 && id <= 0x7fffffff;
}

// Whether the frame element, or one above it that this world can see, is
// sandboxed: whatever its flags, such a frame gets no bridge. An element of
// another origin cannot be seen.
function isSandboxedElement(element) {
    for (var hop = element; hop; ) {
        if (hop.hasAttribute('sandbox'))
            return true;
        try {
            hop = hop.ownerDocument.defaultView.frameElement;
        } catch (error) {
            hop = null;
        }
    }
    return false;
}

function ownFrameElement() {
    try {
        return window.frameElement;
    } catch (error) {
        return null;
    }
}

function holds(clientName) {
    return kindNames.indexOf(clientName) >= 0;
}

function runInMainWorld(code) {
    var script = document.createElement('script');
    script.textContent = code;
    (document.head || document.documentElement || document).appendChild(script);
    script.remove();
}

// What an event taken by the kind does in this frame: its string
// "jsContents" runs in the page; a workbench event sets its values on the
// workbench object and calls the page's getShareMember().
function DeliverEvent(rowIndex, dictionary) {
    var row = rows[rowIndex];
    if (!Array.isArray(dictionary) || row.eventMode === 'swallow')
        return;
    if (row.eventMode === 'workbench') {
        DeliverWorkBenchEvent(dictionary);
        return;
    }
    dictionary.forEach(function (pair) {
        if (Array.isArray(pair) && pair[0] === 'jsContents' && Array.isArray(pair[1])
                && pair[1][0] === 'string' && typeof pair[1][1] === 'string')
            runInMainWorld(pair[1][1]);
    });
}

function DeliverWorkBenchEvent(dictionary) {
    window.dispatchEvent(new CustomEvent(table.workbenchEvent,
                                         { detail: JSON.stringify(dictionary) }));
    runInMainWorld('getShareMember()');
}

function answerMainWorld(answer) {
    window.dispatchEvent(new CustomEvent(table.answerEvent, { detail: JSON.stringify(answer) }));
}

var sendUp;

// The call of a page function as the program reads it.
function SendInvokeMessage(row, method, args) {
    var entries = [['int', frameId], ['string', row.callTag], ['string', method]];
    args.forEach(function (arg) { entries.push(arg); });
    sendUp({ op: 'invoke', frame: frameId,
             message: { name: 'QCefClient#InvokeMethodNotify', entries: entries } });
}

function fromMainWorld(event) {
    if (typeof event.detail !== 'string')
        return;
    var call;
    try {
        call = JSON.parse(event.detail);
    } catch (error) {
        return;
    }
    if (call === null || typeof call !== 'object')
        return;
    if (call.op === 'invoke') {
        var rowIndex = rowOfClient(call.kind);
        if (rowIndex < 0 || !holds(call.kind) || typeof call.method !== 'string'
                || !rowSends(rows[rowIndex], call.method) || !Array.isArray(call.args))
            return;
        SendInvokeMessage(rows[rowIndex], call.method, call.args);
    } else if (call.op === 'query' && isQueryId(call.id) && typeof call.request === 'string') {
        sendUp({ op: 'query', frame: frameId, id: call.id, request: call.request,
                 persistent: call.persistent === true });
    } else if (call.op === 'cancel' && isQueryId(call.id)) {
        sendUp({ op: 'cancel', frame: frameId, id: call.id });
    }
}

if (isMainFrame) {
    // Frames holding clients: this one (port null) and the relaying ones.
    var frames = new Map();
    var client = null;
    var queue = [];

    var toChannel = function (message) {
        switch (message.op) {
        case 'register':
            client.registerFrame(message.frame, message.kinds, message.address);
            break;
        case 'unregister':
            client.unregisterFrame(message.frame);
            break;
        case 'invoke':
            client.InvokeMethodNotify(message.message);
            break;
        case 'query':
            client.query(message.frame, message.id, message.request, message.persistent);
            break;
        case 'cancel':
            client.cancelQuery(message.frame, message.id);
            break;
        }
    };
    sendUp = function (message) {
        if (client)
            toChannel(message);
        else
            queue.push(message);
    };

    var ReceiveTriggerMessage = function (message) {
        if (message === null || typeof message !== 'object'
                || message.name !== 'QCefClient#TriggerEventNotify')
            return;
        var entries = message.entries;
        if (!Array.isArray(entries) || entries.length < 3 || entries[0][0] !== 'int'
                || entries[1][0] !== 'string' || entries[2][0] !== 'dictionary')
            return;
        var target = entries[0][1];
        var tag = entries[1][1];
        var taking = -1;
        for (var index = 0; index < rows.length && taking < 0; ++index) {
            if (rows[index].eventTag !== tag)
                continue;
            frames.forEach(function (frame) {
                if (frame.kinds.indexOf(rows[index].client) >= 0)
                    taking = index;
            });
        }
        if (taking < 0)
            return;
        var kind = rows[taking].client;
        frames.forEach(function (frame, id) {
            if ((target !== 0 && target !== id) || frame.kinds.indexOf(kind) < 0)
                return;
            if (frame.port)
                frame.port.postMessage({ op: 'event', kind: kind, dictionary: entries[2][1] });
            else
                DeliverEvent(taking, entries[2][1]);
        });
    };

    var routeAnswer = function (frame, id, success, error, response) {
        var answer = { id: id, success: success, error: error, response: response };
        var held = frames.get(frame);
        if (!held)
            return;
        if (held.port)
            held.port.postMessage({ op: 'answer', answer: answer });
        else
            answerMainWorld(answer);
    };

    var isDescendant = function (source) {
        if (!source || source === window)
            return false;
        for (var hop = source; hop !== window; hop = hop.parent) {
            if (hop.parent === hop)
                return false;
        }
        return true;
    };

    // The address the engine holds for a frame of this page's origin; null
    // for any other frame, whose document this world cannot read.
    var addressOfFrame = function (source) {
        try {
            return source.location.href;
        } catch (error) {
            return null;
        }
    };

    // A relaying frame's kinds count only where the engine's view of it holds
    // them: its origin, and its address wherever this page can read it. A
    // frame of origin "null" is a local one only when this local page can read
    // its address and it is the one claimed: every sandboxed frame, whatever
    // site it shows, has that origin too.
    var originHolds = function (origin, source, address) {
        var parsed;
        try {
            parsed = new URL(address);
        } catch (error) {
            return false;
        }
        var actual = addressOfFrame(source);
        if (origin === 'null') {
            return parsed.protocol === 'file:' && location.protocol === 'file:'
                && actual === address;
        }
        return parsed.origin === origin && isBridgeAddress(parsed)
            && (actual === null || actual === address);
    };

    // The element of a frame below this document, where it can be reached.
    var elementOf = function (source, within) {
        var elements = within.querySelectorAll('iframe, frame');
        for (var index = 0; index < elements.length; ++index) {
            var element = elements[index];
            if (element.contentWindow === source)
                return element;
            var inner = null;
            try {
                inner = element.contentDocument;
            } catch (error) {
                inner = null;
            }
            var found = inner ? elementOf(source, inner) : null;
            if (found)
                return found;
        }
        return null;
    };

    var relay = function (port, origin, source) {
        var bound = 0;
        port.onmessage = function (event) {
            var message = event.data;
            if (message === null || typeof message !== 'object')
                return;
            if (message.op === 'register') {
                if (bound || !Number.isInteger(message.frame) || message.frame <= 0
                        || frames.has(message.frame) || !Array.isArray(message.kinds)
                        || typeof message.address !== 'string'
                        || !originHolds(origin, source, message.address)
                        || isSandboxedElement(elementOf(source, document)))
                    return;
                var kinds = message.kinds.filter(function (kind) {
                    var rowIndex = typeof kind === 'string' ? rowOfClient(kind) : -1;
                    return rowIndex >= 0 && passesTest(rows[rowIndex], message.address);
                });
                if (!kinds.length)
                    return;
                bound = message.frame;
                frames.set(bound, { kinds: kinds, port: port });
                sendUp({ op: 'register', frame: bound, kinds: kinds, address: message.address });
                return;
            }
            if (!bound)
                return;
            if (message.op === 'unregister') {
                frames.delete(bound);
                sendUp({ op: 'unregister', frame: bound });
                bound = 0;
                port.onmessage = null;
                port.close();
            } else if (message.op === 'invoke' && message.message
                       && Array.isArray(message.message.entries)) {
                // Named by the port it came through, never by what it says.
                message.message.entries[0] = ['int', bound];
                sendUp({ op: 'invoke', frame: bound, message: message.message });
            } else if ((message.op === 'query' || message.op === 'cancel')
                       && isQueryId(message.id)) {
                sendUp({ op: message.op, frame: bound, id: message.id, request: message.request,
                         persistent: message.persistent === true });
            }
        };
    };

    // Ahead of every page listener, and kept from them.
    window.addEventListener('message', function (event) {
        var data = event.data;
        if (data === null || typeof data !== 'object' || data[table.connectKey] !== true)
            return;
        event.stopImmediatePropagation();
        if (event.ports.length === 1 && isDescendant(event.source))
            relay(event.ports[0], event.origin, event.source);
    }, true);

    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
        var webChannel = new QWebChannel(qt.webChannelTransport, function (channel) {
            client = channel.objects.QCefClient;
            if (!client)
                return;
            client.TriggerEventNotify.connect(ReceiveTriggerMessage);
            client.queryAnswered.connect(routeAnswer);
            client.documentStarted();
            var waiting = queue;
            queue = [];
            waiting.forEach(toChannel);
        });
        // The page keeps one channel client across its documents: answers to
        // an earlier document's calls are not this one's.
        var handleResponse = webChannel.handleResponse;
        webChannel.handleResponse = function (message) {
            if (typeof webChannel.execCallbacks[message.id] === 'function')
                handleResponse(message);
        };
    }
    if (accepted.length) {
        frames.set(frameId, { kinds: kindNames, port: null });
        sendUp({ op: 'register', frame: frameId, kinds: kindNames, address: location.href });
    }
} else if (accepted.length && isSandboxedElement(ownFrameElement())) {
    accepted = [];
} else if (accepted.length) {
    var channel = new MessageChannel();
    var port = channel.port1;
    sendUp = function (message) { port.postMessage(message); };
    port.onmessage = function (event) {
        var message = event.data;
        if (message === null || typeof message !== 'object')
            return;
        if (message.op === 'event' && holds(message.kind))
            DeliverEvent(rowOfClient(message.kind), message.dictionary);
        else if (message.op === 'answer')
            answerMainWorld(message.answer);
    };
    var hello = {};
    hello[table.connectKey] = true;
    window.top.postMessage(hello, '*', [channel.port2]);
    sendUp({ op: 'register', frame: frameId, kinds: kindNames, address: location.href });
}

if (accepted.length) {
    var leave = function () {
        if (isMainFrame)
            frames.delete(frameId);
        sendUp({ op: 'unregister', frame: frameId });
    };
    window.addEventListener(table.callEvent, fromMainWorld);
    window.addEventListener('pagehide', leave);
    // A document opened again over this one (document.open) keeps the window
    // but drops every listener, this world's too: the frame can no longer
    // call or hear, so it leaves the bridge. A private event tells whether
    // the listeners are still there once the document's children went.
    var probe = table.callEvent + '-' + frameId;
    var listening = false;
    window.addEventListener(probe, function () { listening = true; });
    var watcher = new MutationObserver(function () {
        listening = false;
        window.dispatchEvent(new Event(probe));
        if (listening)
            return;
        watcher.disconnect();
        leave();
    });
    watcher.observe(document, { childList: true });
}

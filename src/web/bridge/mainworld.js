// The page-visible half, in the page's own world: the kinds' objects on
// `window` and, in accepted frames, QCefQuery and QCefQueryCancel. Each call
// goes to the isolated half as a synchronous DOM event carrying JSON, through
// built-ins taken here, before any page script can replace them.
var win = window;
var defineProperty = Object.defineProperty;
var createObject = Object.create;
var apply = Reflect.apply;
var dispatch = EventTarget.prototype.dispatchEvent;
var listen = EventTarget.prototype.addEventListener;
var detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
var EventType = CustomEvent;
var ErrorType = TypeError;
var stringify = JSON.stringify;
var parse = JSON.parse;
var isArray = Array.isArray;
var isInteger = Number.isInteger;
var isFinite = Number.isFinite;

var accepted = documentRows();
// Nothing is bound where no kind accepts the page.
if (accepted.length)
    bindPage();

function send(payload) {
    apply(dispatch, win, [new EventType(table.callEvent, { detail: stringify(payload) })]);
}

// Tagged so the type survives JSON: 2^31 and non-finite numbers are doubles;
// undefined, null, objects, arrays, functions and dates are null.
function tagged(value) {
    switch (typeof value) {
    case 'boolean':
        return ['bool', value];
    case 'number':
        if (isInteger(value) && value >= -2147483648 && value <= 2147483647)
            return ['int', value];
        if (!isFinite(value))
            return ['double', value !== value ? 'NaN' : (value > 0 ? 'Infinity' : '-Infinity')];
        return ['double', value];
    case 'string':
        return ['string', value];
    default:
        return ['null'];
    }
}

// A tagged scalar as a script value; undefined for anything else.
function scriptValue(entry) {
    switch (entry[0]) {
    case 'bool':
        return typeof entry[1] === 'boolean' ? entry[1] : undefined;
    case 'int':
        return typeof entry[1] === 'number' ? entry[1] : undefined;
    case 'double':
        if (typeof entry[1] === 'number')
            return entry[1];
        return entry[1] === 'NaN' ? NaN : entry[1] === 'Infinity' ? Infinity
            : entry[1] === '-Infinity' ? -Infinity : undefined;
    case 'string':
        return typeof entry[1] === 'string' ? entry[1] : undefined;
    default:
        return undefined;
    }
}

function readOnly(target, name, value) {
    defineProperty(target, name, { value: value, enumerable: true, writable: false,
                                   configurable: false });
}

// A function that does not send answers undefined and does nothing.
function pageFunction(row, method) {
    var sends = rowSends(row, method);
    return function () {
        if (!sends)
            return undefined;
        var args = [];
        for (var index = 0; index < arguments.length; ++index)
            defineProperty(args, index, { value: tagged(arguments[index]), enumerable: true,
                                          writable: true, configurable: true });
        send({ op: 'invoke', kind: row.client, method: method, args: args });
        return true;
    };
}

// A workbench event's values become properties of the workbench object, the
// kind's own, whichever object the window shows; a later event may set them
// again.
function takeWorkbenchValues(workbench, event) {
    var pairs;
    try {
        pairs = parse(apply(detailOf, event, []));
    } catch (error) {
        return;
    }
    if (!isArray(pairs))
        return;
    for (var index = 0; index < pairs.length; ++index) {
        var pair = pairs[index];
        var value = isArray(pair) && isArray(pair[1]) ? scriptValue(pair[1]) : undefined;
        if (value === undefined || typeof pair[0] !== 'string')
            continue;
        try {
            defineProperty(workbench, pair[0], { value: value, enumerable: true,
                                                 writable: false, configurable: true });
        } catch (error) {
            // one of the object's own functions: it stays
        }
    }
}

function bindPage() {
    // Every accepted kind builds its object; for one property the later row's is set.
    var shown = createObject(null);
    var order = [];
    var workbench = null;
    for (var position = 0; position < accepted.length; ++position) {
        var row = rows[accepted[position]];
        var object = {};
        for (var index = 0; index < row.functions.length; ++index)
            readOnly(object, row.functions[index], pageFunction(row, row.functions[index]));
        if (!(row.property in shown))
            order.push(row.property);
        shown[row.property] = object;
        if (row.eventMode === 'workbench')
            workbench = object;
    }
    for (var property = 0; property < order.length; ++property)
        readOnly(win, order[property], shown[order[property]]);
    if (workbench) {
        apply(listen, win, [table.workbenchEvent, function (event) {
            takeWorkbenchValues(workbench, event);
        }]);
    }

    // Page queries: the answer comes back as a DOM event from the isolated half.
    var pending = createObject(null);
    var lastQuery = 0;
    readOnly(win, 'QCefQuery', function (query) {
        if (query === null || typeof query !== 'object' || typeof query.request !== 'string')
            throw new ErrorType('Invalid arguments');
        var id = ++lastQuery;
        pending[id] = { success: typeof query.onSuccess === 'function' ? query.onSuccess : null,
                        failure: typeof query.onFailure === 'function' ? query.onFailure : null };
        send({ op: 'query', id: id, request: query.request, persistent: !!query.persistent });
        return id;
    });
    readOnly(win, 'QCefQueryCancel', function (id) {
        if (!(id in pending))
            return;
        delete pending[id];
        send({ op: 'cancel', id: id });
    });
    apply(listen, win, [table.answerEvent, function (event) {
        var answer;
        try {
            answer = parse(apply(detailOf, event, []));
        } catch (error) {
            return;
        }
        if (answer === null || typeof answer !== 'object' || !(answer.id in pending))
            return;
        var callbacks = pending[answer.id];
        delete pending[answer.id];
        if (answer.success) {
            if (callbacks.success)
                apply(callbacks.success, undefined, [answer.response]);
        } else if (callbacks.failure) {
            apply(callbacks.failure, undefined, [answer.error, answer.response]);
        }
    }]);
}

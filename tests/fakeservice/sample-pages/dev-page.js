// What the service's sample pages share: the program's calls into a page shown as text, and
// ask(name, args), a call of the program's page object.
// Every answer of the program is shown below the buttons.
function show(text) { var a = document.getElementById('answers'); a.textContent = text + '\n' + a.textContent; }
window.reverseImJsInterface = { onStartSelectContactUIResult: function (t) { show('contacts: ' + t); } };
function getShareMember(ids, room) { show('share: ' + ids + ' | room: ' + room); }
function selectUserResult(t) { show('schedule: ' + t); }
function selectUserInfo() { show('users: ' + JSON.stringify(Array.prototype.slice.call(arguments))); }
function ask(name, args) { if (window.messageObject) messageObject[name].apply(messageObject, args); else show('not in the program'); }

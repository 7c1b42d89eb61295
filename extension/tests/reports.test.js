import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';

import { randomRun, reportedId } from '../src/reported_id.js';
import { describe } from '../src/tab_report.js';
import { FakeBrowser } from './fake_browser.js';
import { VirtualClock, settle } from './virtual_clock.js';

let browser;

beforeEach(async () => {
  browser = new FakeBrowser(new VirtualClock());
  await browser.start();
});

const reports = () => browser.sent.filter(({ type }) => type === 'audible');
const reportedIds = () => reports().map(({ tabId }) => tabId % 2 ** 31);  // as the browser numbers them
const titleOf = (title, more = {}) => describe({ title, url: '', ...more }).title;
const hostOf = (url) => describe({ title: '', url }).host;

test('a tab that begins to sound is reported with its id, title and host', async () => {
  browser.openTab(7, { title: 'Evening news', url: 'https://user:secret@news.example.org:8443/live?x=1#y' });
  await browser.sound(7);
  assert.deepEqual(reports(), [
    { type: 'audible', tabId: browser.named(7), title: 'Evening news', host: 'news.example.org' }]);
});

test('the ids of two runs differ for each number of a tab, and are exact', () => {
  const numbers = [1, 2, 2 ** 31 - 1];
  const runs = [1, 2, 2 ** 22 - 1];
  const ids = runs.flatMap((run) => numbers.map((number) => reportedId(run, number)));
  assert.equal(new Set(ids).size, ids.length);
  assert.equal(Math.max(...ids), Number.MAX_SAFE_INTEGER);
  assert.ok(ids.every((id) => id >= 2 ** 31), 'never a number that a browser gives');
});

test('a number of a tab that no browser gives still makes an exact id', () => {
  assert.ok(Number.isSafeInteger(reportedId(2 ** 22 - 1, Number.MAX_SAFE_INTEGER)));
});

test('runs are drawn by lot from all that there can be', () => {
  const drawn = (number) => randomRun({ getRandomValues: () => [number] });
  assert.equal(drawn(0), 1);
  assert.equal(drawn(2 ** 22 - 2), 2 ** 22 - 1);
  assert.equal(drawn(2 ** 22 - 1), 1);
  assert.ok(new Set(Array.from({ length: 50 }, () => randomRun())).size > 45);
});

test('each sound after a silence is reported again', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.silence(7);
  await browser.sound(7);
  assert.deepEqual(reportedIds(), [7, 7]);
});

test('the end of a sound and other changes are not reported', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.silence(7);
  await browser.update(7, { title: 'Another title' });
  await browser.update(7, { status: 'complete' });
  assert.deepEqual(reportedIds(), [7]);
});

test('a title that changes during the sound is not a new sound', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.update(7, { title: 'Next song' });
  assert.deepEqual(reportedIds(), [7]);
});

test('a muted tab does not sound', async () => {
  browser.openTab(7);
  await browser.mute(7);
  await browser.sound(7);
  assert.deepEqual(reports(), []);
});

test('unmuting a sounding tab is the beginning of a sound', async () => {
  browser.openTab(7);
  await browser.mute(7);
  await browser.sound(7);
  await browser.unmute(7);
  assert.deepEqual(reportedIds(), [7]);
});

test('unmuting a silent tab is not the beginning of a sound', async () => {
  browser.openTab(7);
  await browser.mute(7);
  await browser.unmute(7);
  assert.deepEqual(reports(), []);
});

test('unmuting during a sound is the beginning of another one', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.mute(7);
  await browser.clock.advance(1500);
  await browser.unmute(7);
  assert.deepEqual(reportedIds(), [7, 7]);
});

test('quick muting and unmuting is not', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.clock.advance(5000);
  for (let i = 0; i < 5; i++) {
    await browser.mute(7);
    await browser.clock.advance(1000);
    await browser.unmute(7);
    await browser.clock.advance(1000);
  }
  assert.deepEqual(reportedIds(), [7]);
});

test('a browser that tells of an unmuted sound in two events makes one report', async () => {
  browser.openTab(7, { mutedInfo: { muted: true } });
  await browser.update(7, { mutedInfo: { muted: false }, audible: true });
  await browser.update(7, { audible: true });
  assert.deepEqual(reportedIds(), [7]);
});

test('a new sound is reported although the browser did not tell of the silence before it', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.clock.advance(5000);
  await browser.sound(7);
  assert.deepEqual(reportedIds(), [7, 7]);
});

test('a tab that played before the browser had started this background is reported', async () => {
  browser.openTab(7, { audible: true });
  browser.openTab(1, { audible: true, mutedInfo: { muted: true } });
  browser.openTab(2);
  browser.openTab(3, { audible: true, incognito: true });
  browser.api.runtime.onStartup.fire();
  await settle();
  assert.deepEqual(reportedIds(), [7]);
  assert.equal(reports()[0].restored, true);
});

test('and not twice if the browser tells of it besides', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.clock.advance(5000);
  browser.api.runtime.onStartup.fire();
  await settle();
  assert.deepEqual(reportedIds(), [7]);
});

test('a tab that played before another background was started is not', async () => {
  browser.openTab(7, { audible: true });
  await browser.restartBackground();
  assert.deepEqual(reportedIds(), []);
});

test('a background woken by the unmuting still reports it', async () => {
  browser.openTab(7);
  await browser.mute(7);
  await browser.sound(7);
  await browser.restartBackground();
  await browser.unmute(7);
  assert.deepEqual(reportedIds(), [7]);
});

const reportedTitles = () => reports().map(({ title }) => title);

test('a page that plays at once after another one that played is reported', async () => {
  browser.openTab(7, { title: 'Before' });
  await browser.sound(7);
  await browser.navigate(7, 'After');
  await browser.clock.advance(2999);
  assert.deepEqual(reportedTitles(), ['Before']);
  await browser.clock.advance(1);
  assert.deepEqual(reportedTitles(), ['Before', 'After']);
});

test('a silent page after one that played is not', async () => {
  browser.openTab(7, { title: 'Before' });
  await browser.sound(7);
  await browser.navigate(7, 'After');
  await browser.clock.advance(2300);
  await browser.silence(7);
  await browser.clock.advance(10_000);
  assert.deepEqual(reportedTitles(), ['Before']);
});

test('nor twice one whose own sound the browser tells of', async () => {
  browser.openTab(7, { title: 'Before' });
  await browser.sound(7);
  await browser.navigate(7, 'After');
  await browser.silence(7);
  await browser.sound(7);
  await browser.clock.advance(10_000);
  assert.deepEqual(reportedTitles(), ['Before', 'After']);
});

test('of several pages one after the other the one that stays is reported', async () => {
  browser.openTab(7, { title: 'Before' });
  await browser.sound(7);
  await browser.navigate(7, 'Between');
  await browser.clock.advance(1000);
  await browser.navigate(7, 'After');
  await browser.clock.advance(10_000);
  assert.deepEqual(reportedTitles(), ['Before', 'After']);
});

test('a page that changes its address while it plays is no other page', async () => {
  browser.openTab(7, { title: 'Before' });
  await browser.sound(7);
  await browser.update(7, { status: 'loading', url: 'https://example.org/second' });
  await browser.update(7, { status: 'complete' });
  await browser.clock.advance(10_000);
  assert.deepEqual(reportedTitles(), ['Before']);
});

test('a page in a silent, muted or closed tab is not reported', async () => {
  for (const id of [1, 2, 3]) browser.openTab(id);
  await browser.navigate(1, 'Silent');
  await browser.sound(2);
  await browser.mute(2);
  await browser.navigate(2, 'Muted');
  await browser.sound(3);
  await browser.navigate(3, 'Closed');
  await browser.close(3);
  await browser.clock.advance(10_000);
  assert.deepEqual(reportedIds(), [2, 3]);
});

test('a private tab is never reported', async () => {
  browser.openTab(7, { incognito: true });
  await browser.sound(7);
  await browser.says({ type: 'whichAudible' });
  assert.deepEqual(reports(), []);
});

const answers = async () => {
  const before = browser.sent.length;
  await browser.says({ type: 'whichAudible' });
  return browser.sent.slice(before);
};

test('the question which tab is audible is answered with the only one', async () => {
  for (const id of [1, 2, 3]) browser.openTab(id, { audible: id === 2, title: `Tab ${id}` });
  assert.deepEqual(await answers(), [
    { type: 'audible', tabId: browser.named(2), title: 'Tab 2', host: 'example.org', asked: true }]);
});

test('of several audible tabs only their number is told', async () => {
  for (const id of [1, 2, 3]) browser.openTab(id, { audible: id !== 2 });
  assert.deepEqual(await answers(), [{ type: 'audibleCount', count: 2 }]);
});

test('a muted tab does not count', async () => {
  browser.openTab(1, { audible: true, mutedInfo: { muted: true } });
  assert.deepEqual(await answers(), [{ type: 'audibleCount', count: 0 }]);
  browser.openTab(2, { audible: true });
  assert.deepEqual((await answers()).map(({ tabId }) => tabId), [browser.named(2)]);
});

test('the question while all is quiet is answered with none', async () => {
  browser.openTab(1);
  assert.deepEqual(await answers(), [{ type: 'audibleCount', count: 0 }]);
});

test('a tab that was closed while it sounded leaves nothing behind under its id', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.close(7);
  browser.openTab(7);
  await browser.sound(7);
  assert.deepEqual(reportedIds(), [7, 7]);
});

test('a tab that was discarded while it sounded leaves nothing behind under its id', async () => {
  browser.openTab(7);
  await browser.sound(7);
  await browser.discard(7, 70);
  browser.openTab(7);
  await browser.sound(7);
  assert.deepEqual(reportedIds(), [7, 7]);
});

test('a report is made at once, not after the storage', () => {
  browser.openTab(7);
  browser.update(7, { audible: true });
  assert.deepEqual(reportedIds(), [7]);
});

test('our mark is not part of a title', () => assert.equal(titleOf('♪ Evening news'), 'Evening news'));
test('a mark alone is an empty title', () => assert.equal(titleOf('♪'), ''));
test('a note elsewhere in a title stays', () => assert.equal(titleOf('Songs ♪ and more'), 'Songs ♪ and more'));
test('a note that belongs to a word stays', () => assert.equal(titleOf('♪songs'), '♪songs'));
test('a tab without a title has an empty one', () => assert.equal(titleOf(undefined), ''));
test('markup in a title stays text', () => assert.equal(titleOf('<b>"x"</b> &amp;'), '<b>"x"</b> &amp;'));
test('a title is one line', () =>
  assert.equal(titleOf('\u2028a\nb\tc\u0000d\u0085e\u2028f\u2029g\u007fh\n'), 'a b c d e f g h'));
test('a title does not turn the text around it', () =>
  assert.equal(titleOf('\u202ea\u2066b\u2069\u200f\u061cc\u202c'), 'abc'));
test('a mark behind such characters is taken off, too', () => assert.equal(titleOf('\u200e\n♪ News'), 'News'));
test('letters of all scripts stay', () => assert.equal(titleOf('שלום عليكم 你好 é'), 'שלום عليكم 你好 é'));

const secret = 'https://anna:pass@www.example.org:8443/inbox/?token=p%C3%A4ss%20word&x=a%2Fb#part';
for (const [title, url] of [
  [secret, secret],
  ['https://www.example.org:8443/inbox/?token=p%C3%A4ss%20word&x=a%2Fb#part', secret],
  ['www.example.org:8443/inbox/?token=päss word&x=a%2Fb#part', secret],
  ['example.org:8443/inbox/?token=päss word&x=a/b#part', secret],
  ['EXAMPLE.org:8443/inbox/?token=päss', secret],
  ['♪ example.org:8443/inbox/?token=päss', secret],
  ['example.org:8443', secret],
  [secret + 'x'.repeat(5000), secret + 'x'.repeat(5000)],
  ['bücher.example/?token=1', 'http://xn--bcher-kva.example/?token=1'],
  ['[::1]:8000/?token=1', 'http://[::1]:8000/?token=1'],
  ['https://elsewhere.example/?token=1', 'about:blank'],
  ['file:///home/anna/private.html', 'file:///home/anna/private.html'],
  ['data:text/html,token', 'data:text/html,token'],
  ['Data:text/html,token', 'data:text/html,token'],
  ['blob:https://example.org/1', 'blob:https://example.org/1'],
  ['about:blank', 'about:blank'],
]) {
  test(`"${title.slice(0, 60)}" is an address, and no title`, () => assert.equal(describe({ title, url }).title, ''));
}

test('the address of a page that is still to come is no title either', () =>
  assert.equal(titleOf('example.org/?token=1', { pendingUrl: 'https://example.org/?token=1' }), ''));

for (const title of ['Example', 'example.org: the best of all', 'About example.org/inbox', 'AC/DC', 'either/or',
  'node.js/express', 'C:\\music', 'Re: token', 'http', 'What is https://?']) {
  test(`"${title}" is a title`, () =>
    assert.equal(describe({ title, url: 'https://example.org/inbox' }).title, title));
}
test('an endless title is cut', () => assert.equal(titleOf('x'.repeat(1e6)).length, 1000));
test('half characters are replaced', () => assert.equal(titleOf('a\ud83db\udd14c'), 'a\ufffdb\ufffdc'));
test('a character that the cut halves is replaced', () =>
  assert.equal(titleOf('x'.repeat(999) + '🔔').at(-1), '\ufffd'));
test('whole characters beyond 16 bits stay', () => assert.equal(titleOf('🔔'), '🔔'));

test('an address in IPv6 keeps its brackets', () => assert.equal(hostOf('http://[::1]:8000/'), '[::1]'));
for (const url of ['about:blank', 'chrome://settings/', 'file:///home/a/song.html', 'data:text/html,x',
  'blob:https://example.org/1', 'moz-extension://2c1e/page.html', 'chrome-extension://abc/page.html', '', 'nonsense',
  undefined]) {
  test(`${url || JSON.stringify(url)} has no host`, () => assert.equal(hostOf(url), ''));
}

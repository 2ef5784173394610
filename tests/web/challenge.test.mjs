// A challenge made in the page: after a round, the Challenge button gives a
// link to this page with #c=; a fresh browser profile opening it watches the
// friend's round (its points, "Beat it"), then plays a round on the same start
// whose results show both scores.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {dump, launchPhone, object, open, profileDir, serve, waitForDump} from './support.mjs';

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

const text = (d, p) => (object(d, p) || {text: ''}).text;
const popup = 'Canvas/HudSafe/LostPopup';
const shown = (d, p) => { const o = object(d, p); return Boolean(o && o.active); };

// Two blocks: one on the tower, one far off it, so the round ends with a miss.
// The page runs as a phone, which reads touches, not the mouse.
const drop = (from, to) => [`touchw ${from}`, 'wait 3', `touchmovew ${to}`, 'wait 3', 'touchend'];
const aRound = [
  'wait 10', 'click StartButton', 'wait 40',
  ...drop(0.96, 2.56), 'wait 80',
  ...drop(7, 8), 'wait 240',
].join('\n');

test('a challenge link made in the page plays the friend\'s round in a fresh profile, then a round on its seed',
  {timeout: 300000}, async () => {
    const mine = profileDir();
    const theirs = profileDir();
    try {
      const me = await launchPhone(mine.dir);
      await open(me.page, server.url);
      await me.page.evaluate((s) => window.tower.script(s), aRound);
      const ended = await waitForDump(me.page, (d) => d.state['UiController.deadMessage'] !== '', 'the round ends');
      const points = ended.state['UiController.HPoints'];
      await me.page.evaluate(() => window.tower.script('click ChallengeButton\nwait 2'));
      const link = await me.page.evaluate(() => window.tower.lastChallenge());
      assert.ok(link.startsWith(server.url) && link.includes('#c='), link);
      await me.context.close();

      const friend = await launchPhone(theirs.dir);
      await open(friend.page, link);
      await waitForDump(friend.page, (d) => d.scene === 'Game', 'the friend\'s round starts');
      const watched = await waitForDump(friend.page, (d) => text(d, `${popup}/AgainButton/AgainButtonLabel`) === 'Beat it',
        'the watched round ends with Beat it', 60000);
      assert.equal(watched.state['UiController.HPoints'], points, 'the watched round ends on the friend\'s points');
      assert.equal(text(watched, `${popup}/ScoreDuel/FriendScore`), `Friend: ${points}`);
      assert.ok(!shown(watched, `${popup}/ResultsPanel`), 'watching awards nothing');

      await friend.page.evaluate((s) => window.tower.script(s), ['click AgainButton', 'wait 40', ...drop(7, 8), 'wait 240'].join('\n'));
      const tried = await waitForDump(friend.page,
        (d) => d.state['UiController.deadMessage'] !== '' && shown(d, `${popup}/ScoreDuel/YouScore`), 'the try ends', 60000);
      assert.equal(text(tried, `${popup}/ScoreDuel/YouScore`), `You: ${tried.state['UiController.HPoints']}`);
      assert.equal(text(tried, `${popup}/ScoreDuel/FriendScore`), `Friend: ${points}`);
      assert.deepEqual(friend.page.errors, []);
      await friend.context.close();
    } finally {
      mine.remove();
      theirs.remove();
    }
  });

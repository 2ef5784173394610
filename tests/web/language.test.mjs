// The page speaks the browser's first language the game has, or the one ?lang= names; English otherwise.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {dump, launchPhone, object, open, phone, profileDir, serve} from './support.mjs';

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

const playCaption = (d) => (object(d, 'Canvas/Home/HomeSafe/StartButton/StartButtonLabel') || {}).text;

// Opens the lobby in a fresh phone browser whose language list starts with `locale`.
async function lobbyIn(locale, query = '') {
  const profile = profileDir();
  const {context, page} = await launchPhone(profile.dir, {...phone, locale});
  try {
    await open(page, server.url + query);
    const d = await dump(page);
    assert.deepEqual(page.errors, []);
    return {play: playCaption(d), languages: await page.evaluate(() => navigator.languages.join(','))};
  } finally {
    await context.close();
    profile.remove();
  }
}

test('the lobby follows the browser language, ?lang= overrides it, and an unknown one is English', async () => {
  const cases = [
    {locale: 'de-DE', query: '', play: 'LOS'},
    {locale: 'pt-BR', query: '', play: 'JOGA'},
    {locale: 'ja-JP', query: '', play: 'PLAY'},
    {locale: 'de-DE', query: '?lang=pl', play: 'GRAJ'},
    {locale: 'fr-FR', query: '?lang=en', play: 'PLAY'},
  ];
  for (const c of cases) {
    const seen = await lobbyIn(c.locale, c.query);
    assert.equal(seen.play, c.play, `${c.locale}${c.query} (navigator.languages ${seen.languages})`);
  }
});

// The live view: everything arrives by Server-Sent Events from /events;
// a click on a control posts one "key=value" to /api/set with this page's
// token, and the printer's next state event shows what it took.
'use strict';
// The secret came in the address once and is now this browser's cookie:
// keep it out of the history and of any link copied from the address bar.
if (location.search) history.replaceState(null, '', '/');
const token = document.querySelector('meta[name="quenda-token"]').content;
const pagesBox = document.getElementById('sheets');
const paper = document.getElementById('paper');
const transcript = document.getElementById('transcript');
const transcriptColumn = document.getElementById('transcript-column');
const progress = document.getElementById('in-progress');
const progressText = document.getElementById('progress-text');
const latency = document.getElementById('latency');
const pageList = document.getElementById('page-list');
const pending = new Map(); // page number -> its transcript lines, until it completes

function sheetOf(page) {
  return document.getElementById('page-' + page) || progress;
}

function showSheet(page) {
  const sheet = sheetOf(page);
  sheet.scrollIntoView({ block: 'nearest' });
  sheet.classList.add('highlight');
  setTimeout(() => sheet.classList.remove('highlight'), 1200);
}

// Once a frame at most, however many events came in it: a scroll forces a
// layout, and a run of lines must not pay one each.
let scrollPending = false;
function scrollToNewest() {
  if (scrollPending) return;
  scrollPending = true;
  requestAnimationFrame(() => {
    scrollPending = false;
    paper.scrollTop = paper.scrollHeight;
    transcriptColumn.scrollTop = transcriptColumn.scrollHeight;
  });
}

// The compact view: a run of commands that only set the letters' style (or
// the next barcode's layout) shows as one line saying what they leave set;
// a click on it shows its raw lines. Unknown commands stand out.
const compact = document.getElementById('compact');
const styleCommand = /^(expanded (on|off)|italic (on|off)|underline (off|on|thick)|emphasized (on|off)|normal letters|condensed letters)$/;
const barcodeCommand = /^barcode (height|module width|text|text font|margin) /;
function meaningOf(text) {
  const at = text.indexOf('  ');
  return at < 0 ? text : text.slice(at + 2);
}
function foldKind(meaning) {
  if (styleCommand.test(meaning)) return 'style';
  if (barcodeCommand.test(meaning)) return 'barcode';
  return null;
}
// What a run of style commands leaves set, the letters first and the rest
// grouped by value: "normal letters; italic, underline off; expanded on".
function styleSummary(meanings) {
  const last = new Map();
  for (const m of meanings) {
    if (m.endsWith(' letters')) last.set('letters', m);
    else last.set(m.slice(0, m.indexOf(' ')), m.slice(m.indexOf(' ') + 1));
  }
  const parts = [];
  const byValue = new Map();
  for (const [name, value] of last) {
    if (name === 'letters') { parts.unshift(value); continue; }
    if (!byValue.has(value)) { byValue.set(value, []); parts.push(byValue.get(value)); }
    byValue.get(value).push(name);
  }
  for (const [value, names] of byValue) names.push(value);
  return parts.map((p) => typeof p === 'string' ? p : p.slice(0, -1).join(', ') + ' ' + p[p.length - 1]).join('; ');
}
function foldSummary(kind, meanings) {
  if (kind === 'style') return 'style: ' + styleSummary(meanings);
  return 'barcode: ' + meanings.map((m) => m.slice('barcode '.length)).join('; ');
}

let openFold = null; // the fold the next line of its kind goes into
function addLine(line) {
  const item = document.createElement('li');
  item.value = line.n + 1;
  item.dataset.page = line.page;
  const link = document.createElement('a');
  link.href = '#page-' + line.page;
  link.textContent = line.text;
  link.addEventListener('click', (e) => { e.preventDefault(); showSheet(line.page); });
  item.appendChild(link);
  const meaning = meaningOf(line.text);
  if (/^unknown|incomplete command/.test(meaning)) item.classList.add('unknown');
  if (!document.getElementById('page-' + line.page)) item.classList.add('in-progress');
  const kind = foldKind(meaning);
  if (!kind) {
    openFold = null;
    transcript.appendChild(item);
  } else {
    if (!openFold || openFold.kind !== kind || openFold.page !== line.page) {
      const fold = document.createElement('li');
      fold.className = 'fold';
      fold.value = line.n + 1;
      fold.dataset.page = line.page;
      if (item.classList.contains('in-progress')) fold.classList.add('in-progress');
      const summary = document.createElement('button');
      summary.type = 'button';
      summary.className = 'summary';
      summary.addEventListener('click', () => fold.classList.toggle('open'));
      const raw = document.createElement('ol');
      raw.className = 'raw';
      fold.append(summary, raw);
      transcript.appendChild(fold);
      openFold = { kind, page: line.page, fold, summary, raw, meanings: [] };
    }
    openFold.raw.appendChild(item);
    openFold.meanings.push(meaning);
    openFold.summary.textContent = foldSummary(kind, openFold.meanings) +
      (openFold.meanings.length > 1 ? ' (' + openFold.meanings.length + ' commands)' : '');
  }
  scrollToNewest();
}
compact.addEventListener('change', () => {
  document.body.classList.toggle('raw-transcript', !compact.checked);
  scrollToNewest();
});

function fileLink(file, text, download) {
  const link = document.createElement('a');
  link.href = '/out/' + encodeURIComponent(file);
  link.textContent = text;
  if (download) link.download = file; else link.target = '_blank';
  return link;
}

function addPage(page) {
  const arrived = Date.now();
  const sheet = document.createElement('figure');
  sheet.className = 'sheet';
  sheet.id = 'page-' + page.page;
  // Its title, when it was cut, and each picture alone or as a download.
  const caption = document.createElement('figcaption');
  const title = document.createElement('span');
  title.className = 'title';
  title.textContent = page.title;
  const time = document.createElement('time');
  const cut = new Date(page.cut_at);
  time.dateTime = cut.toISOString();
  time.textContent = cut.toLocaleTimeString();
  caption.append(title, ' ', time);
  page.files.forEach((file, k) => {
    const part = page.files.length > 1 ? ' ' + (k + 1) : '';
    caption.append(' ', fileLink(file, 'open' + part, false), ' ', fileLink(file, 'PNG' + part, true));
  });
  sheet.appendChild(caption);
  let loaded = 0;
  for (const file of page.files) {
    const img = document.createElement('img');
    img.alt = page.title;
    img.addEventListener('load', () => {
      scrollToNewest();
      if (++loaded === page.files.length) {
        // From the cut to the picture on screen (same machine, same clock).
        const shown = Date.now() - page.cut_at;
        sheet.dataset.shownAfterCutMs = shown;
        sheet.dataset.announcedAfterCutMs = arrived - page.cut_at;
        latency.textContent = page.title + ' appeared ' + shown + ' ms after its cut';
      }
    });
    img.src = '/out/' + encodeURIComponent(file);
    sheet.appendChild(img);
  }
  pagesBox.appendChild(sheet);
  for (const item of transcript.querySelectorAll('li.in-progress'))
    if (Number(item.dataset.page) === page.page) item.classList.remove('in-progress');
  const entry = document.createElement('li');
  const jump = document.createElement('a');
  jump.href = '#page-' + page.page;
  jump.textContent = page.title;
  jump.addEventListener('click', (e) => { e.preventDefault(); showSheet(page.page); });
  entry.append(jump, ' ', caption.querySelector('time').cloneNode(true));
  pageList.appendChild(entry);
  scrollToNewest();
}

function showState(state) {
  const settings = {};
  for (const pair of state.settings.split(' ')) {
    const at = pair.indexOf('=');
    settings[pair.slice(0, at)] = pair.slice(at + 1);
  }
  document.getElementById('link').textContent = state.link;
  document.getElementById('rate').textContent = settings.speed || '-';
  for (const key of ['bytes', 'commands', 'pages', 'status_requests'])
    document.getElementById(key).textContent = state[key];
  for (const group of document.querySelectorAll('#controls fieldset')) {
    const value = settings[group.dataset.key] || '';
    for (const button of group.querySelectorAll('button')) {
      const pressed = button.dataset.value === 'after' ? value.startsWith('after:') : button.dataset.value === value;
      button.setAttribute('aria-pressed', pressed ? 'true' : 'false');
    }
    if (group.dataset.key === 'document' && value.startsWith('after:'))
      document.getElementById('document-polls').value = value.slice(6);
  }
}

async function change(key, value) {
  const refusal = document.getElementById('refusal');
  try {
    const answer = await fetch('/api/set', {
      method: 'POST',
      headers: { 'X-Quenda-Token': token, 'Content-Type': 'text/plain' },
      body: key + '=' + value,
    });
    refusal.textContent = answer.ok ? '' : (await answer.text()).trim();
  } catch (e) {
    refusal.textContent = 'the printer did not answer (' + e.message + ')';
  }
}

for (const group of document.querySelectorAll('#controls fieldset')) {
  for (const button of group.querySelectorAll('button')) {
    button.addEventListener('click', () => {
      let value = button.dataset.value;
      if (value === 'after') value = 'after:' + document.getElementById('document-polls').value;
      change(group.dataset.key, value);
    });
  }
}

// The whole transcript as the printer wrote it (transcript.txt), whatever
// this page has shown.
document.getElementById('copy-transcript').addEventListener('click', async () => {
  const said = document.getElementById('copied');
  try {
    const answer = await fetch('/transcript.txt');
    if (!answer.ok) throw new Error(answer.status);
    await navigator.clipboard.writeText(await answer.text());
    said.textContent = 'copied';
  } catch (e) {
    said.textContent = 'not copied (' + e.message + ')';
  }
});

const events = new EventSource('/events');
const connection = document.getElementById('connection');
events.addEventListener('open', () => { connection.textContent = 'live'; });
events.addEventListener('error', () => { if (connection.textContent !== 'the run has ended') connection.textContent = 'reconnecting…'; });
events.addEventListener('line', (e) => addLine(JSON.parse(e.data)));
events.addEventListener('page', (e) => addPage(JSON.parse(e.data)));
// The page in progress as printed: each run in its style, expanded letters
// twice as wide and condensed ones three quarters, so that the columns stay
// where the printer puts them.
function styledRun(run) {
  const span = document.createElement('span');
  span.textContent = run.text;
  if (!run.style) return span;
  const style = run.style.split(' ');
  span.className = run.style;
  const scale = (style.includes('expanded') ? 2 : 1) * (style.includes('condensed') ? 0.75 : 1);
  if (scale !== 1) {
    span.style.transform = 'scaleX(' + scale + ')';
    span.style.marginRight = (scale - 1) * [...run.text].length + 'ch';
  }
  return span;
}
events.addEventListener('progress', (e) => {
  const lines = JSON.parse(e.data).lines;
  progressText.replaceChildren(...lines.flatMap((line, k) => [...(k ? ['\n'] : []), ...line.map(styledRun)]));
  progress.hidden = lines.length === 0;
  scrollToNewest();
});
events.addEventListener('state', (e) => showState(JSON.parse(e.data)));
events.addEventListener('end', () => {
  events.close();
  connection.textContent = 'the run has ended';
  for (const item of transcript.querySelectorAll('li.in-progress')) item.title = 'printed on no page';
  progress.hidden = true;
  document.body.dataset.ended = 'yes';
});

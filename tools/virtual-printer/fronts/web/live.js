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

function addLine(line) {
  const item = document.createElement('li');
  item.value = line.n + 1;
  item.dataset.page = line.page;
  const link = document.createElement('a');
  link.href = '#page-' + line.page;
  link.textContent = line.text;
  link.addEventListener('click', (e) => { e.preventDefault(); showSheet(line.page); });
  item.appendChild(link);
  if (!document.getElementById('page-' + line.page)) item.classList.add('in-progress');
  transcript.appendChild(item);
  scrollToNewest();
}

function addPage(page) {
  const arrived = Date.now();
  const sheet = document.createElement('figure');
  sheet.className = 'sheet';
  sheet.id = 'page-' + page.page;
  const caption = document.createElement('figcaption');
  caption.textContent = page.title;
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

const events = new EventSource('/events');
const connection = document.getElementById('connection');
events.addEventListener('open', () => { connection.textContent = 'live'; });
events.addEventListener('error', () => { if (connection.textContent !== 'the run has ended') connection.textContent = 'reconnecting…'; });
events.addEventListener('line', (e) => addLine(JSON.parse(e.data)));
events.addEventListener('page', (e) => addPage(JSON.parse(e.data)));
events.addEventListener('progress', (e) => {
  const lines = JSON.parse(e.data).lines;
  progressText.textContent = lines.join('\n');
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

// The planner's page: shows each frame the program sends over the WebSocket (the 25 text rows
// in their colours, the drawing surface on the canvas with its text laid over it), asks the
// answer at the asked place and sends it on Enter; beside the screen, the drawing of the layout
// last shown and the table of saved layouts.
'use strict';
(() => {
  const Cols = 80, Rows = 25, SurfW = 640, SurfH = 200;
  const CellW = 12, CellH = 24;
  const Palette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                   '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  const SvgNs = 'http://www.w3.org/2000/svg';
  // What a layout drawing may hold; anything else (scripts, links, foreign content) is dropped.
  const SvgTags = new Set(['svg', 'g', 'rect', 'line', 'polyline', 'polygon', 'path', 'text', 'tspan',
                           'title', 'desc', 'circle']);

  const screenEl = document.getElementById('screen');
  const display = document.getElementById('display');
  const frameEl = document.getElementById('frame');
  const canvas = document.getElementById('surface');
  const answer = document.getElementById('answer');
  const statusEl = document.getElementById('status');
  const layoutEl = document.getElementById('layout');
  const savedEl = document.getElementById('saved');
  const token = new URLSearchParams(location.search).get('token') || '';

  const rowEls = [];
  for (let r = 0; r < Rows; ++r) {
    const div = document.createElement('div');
    screenEl.append(div);
    rowEls.push(div);
  }

  // The font's own advance rarely is exactly one cell: letter spacing makes up the difference,
  // so that column 80 stands where the drawing surface ends.
  const probe = document.createElement('span');
  probe.textContent = 'M'.repeat(Cols);
  rowEls[0].append(probe);
  const spacing = (CellW - probe.getBoundingClientRect().width / Cols) + 'px';
  probe.remove();
  screenEl.style.letterSpacing = spacing;
  answer.style.letterSpacing = spacing;

  // Canvas pixels per surface pixel follow the device's pixel ratio, so that lines stay sharp.
  // The surface is drawn one pixel per surface pixel on a canvas of its own and scaled onto the
  // screen's without smoothing: the browser scales far faster than a loop over every pixel.
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(Cols * CellW * ratio);
  canvas.height = Math.round(Rows * CellH * ratio);
  const ctx = canvas.getContext('2d');
  const surface = document.createElement('canvas');
  surface.width = SurfW;
  surface.height = SurfH;
  const surfaceCtx = surface.getContext('2d');
  const image = surfaceCtx.createImageData(SurfW, SurfH);
  const pixels = new Uint32Array(image.data.buffer);
  const White = 0xffffffff, Black = new Uint32Array(new Uint8Array([0, 0, 0, 255]).buffer)[0];

  let asked = null;     // the frame whose answer is being typed
  let sent = false;     // its answer has gone; Enter waits for the next frame
  let painted = null;   // the surface on the canvas, as it came
  const shownRows = []; // each row as it is shown, so that unchanged rows are left alone

  function paintSurface(encoded) {
    if (encoded === painted) return;
    painted = encoded;
    const bytes = atob(encoded);
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes.charCodeAt(i);
      for (let k = 0; k < 8; ++k) pixels[i * 8 + k] = (b << k) & 0x80 ? White : Black;
    }
    surfaceCtx.putImageData(image, 0, 0);
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(surface, 0, 0, canvas.width, canvas.height);
  }

  function showRows(m) {
    for (let r = 0; r < Rows; ++r) {
      const row = m.rows[r];
      const key = (m.graphics ? 'g' : 't') + JSON.stringify(row.runs) + row.text;
      if (shownRows[r] === key) continue;
      shownRows[r] = key;
      const spans = [];
      let c = 0;
      for (const [n, fg, bg] of row.runs) {
        const span = document.createElement('span');
        span.textContent = row.text.slice(c, c + n);
        // The drawing surface has two colours, white on black, whatever the text colours.
        span.style.color = m.graphics ? '#ffffff' : Palette[fg];
        if (!m.graphics) span.style.backgroundColor = Palette[bg];
        spans.push(span);
        c += n;
      }
      rowEls[r].replaceChildren(...spans);
    }
  }

  function cellColours(m) {
    if (m.graphics) return ['#ffffff', '#000000'];
    const row = m.rows[m.row - 1];
    let c = 0;
    for (const [n, fg, bg] of row.runs) {
      if (m.col - 1 < c + n) return [Palette[fg], Palette[bg]];
      c += n;
    }
    return [Palette[7], Palette[1]];
  }

  function fitAnswer() {
    if (!asked) return;
    const room = Cols - asked.col + 1;
    answer.style.width = Math.min(room, answer.value.length + 1) * CellW + 'px';
  }

  function showFrame(m) {
    sent = false;
    frameEl.style.backgroundColor = Palette[m.border] || Palette[4];
    display.style.backgroundColor = m.graphics ? '#000000' : Palette[1];
    canvas.style.display = m.graphics ? 'block' : 'none';
    if (m.graphics) paintSurface(m.surface);
    showRows(m);
    if (m.pause) {
      asked = null;
      answer.disabled = true;
      screenEl.dataset.pauses = String(Number(screenEl.dataset.pauses || 0) + 1);
      return;
    }
    asked = m;
    const [fg, bg] = cellColours(m);
    answer.style.left = (m.col - 1) * CellW + 'px';
    answer.style.top = (m.row - 1) * CellH + 'px';
    answer.style.color = fg;
    answer.style.caretColor = fg;
    answer.style.backgroundColor = bg;
    answer.maxLength = Cols - m.col + 1;
    answer.value = '';
    answer.disabled = false;
    fitAnswer();
    answer.focus();
    screenEl.dataset.graphics = m.graphics ? '1' : '0';
    screenEl.dataset.frame = String(m.frame);
  }

  function sanitize(node) {
    for (const child of [...node.children]) {
      if (child.namespaceURI !== SvgNs || !SvgTags.has(child.localName)) {
        child.remove();
        continue;
      }
      for (const a of [...child.attributes])
        if (/^on/i.test(a.name) || /href$/i.test(a.name) || a.name === 'style') child.removeAttribute(a.name);
      sanitize(child);
    }
  }

  function showLayout(text) {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    const svg = doc.documentElement;
    if (svg.localName !== 'svg' || doc.getElementsByTagName('parsererror').length) return;
    sanitize(svg);
    for (const name of ['viewBox', 'font-family', 'text-anchor'])
      if (svg.hasAttribute(name)) layoutEl.setAttribute(name, svg.getAttribute(name));
    layoutEl.replaceChildren(...[...svg.childNodes].map((n) => document.importNode(n, true)));
  }

  function showTable(text) {
    const lines = text.split(/\r?\n/).filter((l) => l.length > 0);
    const rows = lines.map((l, i) => {
      const tr = document.createElement('tr');
      for (const cell of l.split(',')) {
        const td = document.createElement(i === 0 ? 'th' : 'td');
        td.textContent = cell;
        tr.append(td);
      }
      return tr;
    });
    savedEl.replaceChildren(...rows);
  }

  // A click on a department in the drawing types its number: "3", then "3,5" (the form of the
  // exchange question).
  layoutEl.addEventListener('click', (ev) => {
    const dept = ev.target.closest && ev.target.closest('[data-dept]');
    if (!dept || answer.disabled) return;
    const n = dept.getAttribute('data-dept');
    const typed = answer.value.trim();
    answer.value = /^\d+$/.test(typed) ? typed + ',' + n : n;
    fitAnswer();
    answer.focus();
  });

  const ws = new WebSocket(`ws://${location.host}/ws?token=${encodeURIComponent(token)}`);
  ws.onopen = () => { statusEl.textContent = ''; };
  ws.onmessage = (ev) => {
    const m = JSON.parse(ev.data);
    if (m.type === 'frame') showFrame(m);
    else if (m.type === 'beside' && m.what === 'layout') showLayout(m.text);
    else if (m.type === 'beside' && m.what === 'table') showTable(m.text);
    else if (m.type === 'refused') statusEl.textContent = 'Refused: ' + m.reason + '.';
  };
  ws.onclose = (ev) => {
    answer.disabled = true;
    if (!statusEl.textContent.startsWith('Refused'))
      statusEl.textContent = ev.reason ? 'Closed: ' + ev.reason + '.' : 'The connection to the planner is closed.';
    document.body.dataset.closed = '1';
  };

  answer.addEventListener('input', fitAnswer);
  // Enter sends the line once. The field is left as it is until the next frame comes: a change
  // here would be one more thing for the browser to render before it takes that frame.
  answer.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Enter' || answer.disabled || sent) return;
    ev.preventDefault();
    ws.send(answer.value);
    sent = true;
  });
  // Clicks elsewhere on the screen keep the answer field focused.
  display.addEventListener('mousedown', (ev) => {
    if (!answer.disabled) {
      ev.preventDefault();
      answer.focus();
    }
  });
})();

'use strict';
// One print job's sheets as the dot-matrix printer put them on A4 paper, drawn in the PC's
// font; the browser prints them or saves them as a PDF. The job comes from the page that
// opened this one (print.html#N: its job N).
(() => {
  // The paper and the print head, in points: 80 columns inside half-inch margins, six
  // lines an inch, eight dot columns a character and dot rows a little apart.
  const pageWidth = 595.28, pageHeight = 841.89, margin = 36, columns = 80, lineHeight = 12;
  const cellWidth = (pageWidth - 2 * margin) / columns;
  const dotStepX = cellWidth / 8, dotStepY = 1.2, dotSize = 1.05;
  const glyphTop = (lineHeight - 8 * dotStepY) / 2;
  const ink = 'rgb(31, 31, 43)';
  const pixelsPerPoint = 2.5;

  const owner = window.opener && window.opener.farnglocke;
  const id = Number(location.hash.slice(1));
  const job = owner && owner.printJobs[id];
  const english = (owner ? owner.lang : navigator.language || '').startsWith('en');
  document.documentElement.lang = english ? 'en' : 'de';
  const $ = (name) => document.getElementById(name);
  $('print').textContent = english ? 'Print or save as PDF' : 'Drucken oder als PDF sichern';

  if (!job || !owner.font) {
    $('print').disabled = true;
    $('text').hidden = true;
    const p = document.createElement('p');
    p.id = 'missing';
    p.textContent = english ? 'This print job is no longer there (the page that printed it was closed or reloaded).'
                            : 'Dieser Druckauftrag ist nicht mehr da (die Seite, die ihn druckte, wurde geschlossen oder neu geladen).';
    $('sheets').append(p);
    return;
  }

  document.title = job.name;
  $('title').textContent = job.name;
  $('print').addEventListener('click', () => window.print());
  $('text').textContent = `${job.name}.txt`;
  $('text').download = `${job.name}.txt`;
  $('text').href = URL.createObjectURL(new Blob([job.text], { type: 'text/plain;charset=utf-8' }));

  // Each character: every row of its glyph as strokes over the runs of set dots; double
  // width strikes every dot twice, one step apart.
  function strike(cx, font, line, column, code, width) {
    const x0 = margin + column * cellWidth;
    const y0 = margin + line * lineHeight + glyphTop;
    for (let row = 0; row < 8; row++) {
      const bits = font[code * 8 + row];
      const y = y0 + (row + 0.5) * dotStepY;
      for (let b = 0; b < 8;) {
        if (!(bits & (0x80 >> b))) { b++; continue; }
        let e = b;
        while (e + 1 < 8 && (bits & (0x80 >> (e + 1)))) e++;
        const from = x0 + (width * b + 0.5) * dotStepX;
        const to = x0 + (width * e + width - 0.5) * dotStepX;
        cx.moveTo(from, y);
        cx.lineTo(Math.max(to, from + 0.01), y);
        b = e + 1;
      }
    }
  }

  const sheets = [];
  for (let p = 0; p < job.pages; p++) {
    const canvas = document.createElement('canvas');
    canvas.className = 'sheet';
    canvas.width = Math.round(pageWidth * pixelsPerPoint);
    canvas.height = Math.round(pageHeight * pixelsPerPoint);
    const cx = canvas.getContext('2d');
    cx.fillStyle = '#fff';
    cx.fillRect(0, 0, canvas.width, canvas.height);
    cx.scale(pixelsPerPoint, pixelsPerPoint);
    cx.strokeStyle = ink;
    cx.lineWidth = dotSize;
    cx.lineCap = 'round';
    cx.beginPath();
    sheets.push(cx);
    $('sheets').append(canvas);
  }
  const s = job.strikes;
  for (let i = 0; i + 4 < s.length; i += 5) strike(sheets[s[i]], owner.font, s[i + 1], s[i + 2], s[i + 3], s[i + 4]);
  for (const cx of sheets) cx.stroke();
  window.printSheets = sheets.length;
})();

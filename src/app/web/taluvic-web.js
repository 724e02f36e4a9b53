// SPDX-License-Identifier: Apache-2.0
// Draws a page's charts from the page's own JSON (the address in the main element's
// data-json) with taluvic-charts.js. Every text goes in as text: a name from the store only
// ever into a node's textContent, never as markup. When done, the root element's
// data-charts says how it went: "ready", "none" (a page without charts) or "error".
'use strict';

(function () {
  const C = TaluvicCharts;
  const main = document.querySelector('main');
  const holder = document.getElementById('charts');
  const finish = (state) => { document.documentElement.dataset.charts = state; };
  // An interval's end may lie this many times beyond the rates before it is cut at the edge.
  const reach = 10;

  function runName(run) {
    return 't=' + run.t + ' r=' + run.r;
  }

  // Marks the group of a run with what names it, for those who read the chart by program.
  function runGroup(parent, htmlClass, test, run) {
    const group = C.element('g', { class: htmlClass }, parent);
    group.dataset.test = test;
    group.dataset.t = run.t;
    group.dataset.r = run.r;
    return group;
  }

  function intervalText(interval) {
    return interval ? ', interval ' + C.compact(interval.low) + ' to ' + C.compact(interval.high)
                    : '';
  }

  // A chart of rates on a log axis with their intervals as error bars. `series` are lines of
  // points { x, fps, interval, name, slower }, each with its `cssClass`; `x` is the x axis.
  function rateChart(parent, size, x, range, series, ended) {
    const svg = C.svgOf(size.width, size.height, 'rates');
    const box = { left: size.left, top: 8, width: size.width - size.left - size.right,
                  height: size.height - 8 - size.bottom };
    const xScale = C.scale(x.min, x.max, box.left, box.left + box.width, false);
    const yScale = C.scale(range.min, range.max, box.top + box.height, box.top, true);
    const yTicks = C.logTicks(range.min, range.max);
    C.plotFrame(svg, box, { scale: xScale, ticks: x.ticks, format: x.format, title: x.title },
                { scale: yScale, ticks: yTicks, format: C.compact, title: size.yTitle });
    for (const line of series) {
      const group = C.element('g', { class: 'series ' + line.cssClass }, svg);
      let d = '';
      for (const point of line.points) {
        const px = xScale(point.x) + (line.offset || 0);
        d += (d === '' || point.gap ? 'M' : 'L') + px + ' ' + yScale.at(point.fps).px;
      }
      C.element('path', { class: 'line', d: d }, group);
      for (const point of line.points) {
        const px = xScale(point.x) + (line.offset || 0);
        const mark = runGroup(group, 'run' + (point.slower ? ' slower' : ''), point.test, point);
        if (point.sweep) {
          mark.dataset.sweep = point.sweep;
        }
        if (point.interval) {
          C.errorBar(mark, yScale, 'y', px, point.interval, 3);
        }
        const py = yScale.at(point.fps).px;
        if (point.slower) {
          C.element('path', { class: 'rate', d: 'M' + (px - 5) + ' ' + (py + 4) + 'L' + px + ' ' +
                                                 (py - 5) + 'L' + (px + 5) + ' ' + (py + 4) + 'Z' },
                    mark);
        } else {
          C.element('circle', { class: 'rate', cx: px, cy: py, r: 3 }, mark);
        }
        C.tooltip(mark, point.name + ': ' + C.compact(point.fps) + ' fps' +
                        intervalText(point.interval) + (point.slower ? '; slower' : ''));
      }
    }
    for (const run of ended) {
      const mark = runGroup(svg, 'ended ' + run.status.replace(' ', '-'), run.test, run);
      C.text(mark, xScale(run.r), box.top + box.height - 4, '\u00d7', { 'text-anchor': 'middle' });
      C.tooltip(mark, runName(run) + ': ' + run.status);
    }
    parent.append(svg);
    return svg;
  }

  function legend(parent, entries) {
    const list = document.createElement('ul');
    list.className = 'legend';
    for (const [cssClass, words] of entries) {
      const item = document.createElement('li');
      const swatch = document.createElement('span');
      swatch.className = 'swatch ' + cssClass;
      item.append(swatch, document.createTextNode(words));
      list.append(item);
    }
    parent.append(list);
  }

  const radiusAxis = { min: 0.5, max: 4.5, ticks: [1, 2, 3, 4], format: String,
                       title: 'spatial radius r' };

  // Each test's rates against r, a line per t, with their intervals; one y-range for every
  // test unless the reader asks for each its own.
  function drawSweep(data) {
    const figures = new Map(data.runs.map((run) => [run.test + ' ' + runName(run), run]));
    const tests = data.result.tests.map((test) => {
      const measured = test.runs.filter((run) => run.status === 'measured').map((run) => {
        const figure = figures.get(test.name + ' ' + runName(run));
        return { test: test.name, t: run.t, r: run.r, x: run.r, fps: run.fps, name: runName(run),
                 interval: figure ? figure.interval : null };
      });
      const ended = test.runs.filter((run) => run.status !== 'measured' && run.status !== 'not run')
        .map((run) => ({ test: test.name, t: run.t, r: run.r, status: run.status }));
      return { name: test.name, measured: measured, ended: ended };
    });
    const rangeOf = (points) => C.logRange(points.map((p) => p.fps),
                                           points.map((p) => p.interval), reach);
    const shared = rangeOf(tests.flatMap((test) => test.measured));
    const control = document.createElement('label');
    control.className = 'switch';
    const own = document.createElement('input');
    own.type = 'checkbox';
    own.id = 'own-ranges';
    control.append(own, document.createTextNode(' each test on its own scale'));
    const charts = document.createElement('div');
    charts.className = 'charts';
    holder.append(control, charts);
    const draw = () => {
      charts.replaceChildren();
      for (const test of tests) {
        const lines = new Map();
        for (const point of test.measured) {
          if (!lines.has(point.t)) {
            lines.set(point.t, []);
          }
          lines.get(point.t).push(point);
        }
        const series = [...lines].map(([t, points]) => ({
          cssClass: 't' + t, offset: (t - 1) * 5, points: points }));
        const figure = C.figure(charts, test.name);
        rateChart(figure, { width: 440, height: 280, left: 56, right: 12, bottom: 40,
                            yTitle: 'frames per second' },
                  radiusAxis, own.checked ? rangeOf(test.measured) : shared, series, test.ended);
        legend(figure, [...lines.keys()].map((t) => ['t' + t, 't=' + t])
          .concat(test.ended.length > 0 ? [['ended', 'ended without a rate']] : []));
      }
    };
    own.addEventListener('change', draw);
    draw();
    drawPhases(data, document.getElementById('phases'));
  }

  const phaseNames = [['upload', 'uploadSeconds', 'upload'], ['filter', 'filterSeconds', 'filter'],
                      ['read-back', 'readBackSeconds', 'read-back'],
                      ['host', 'hostSeconds', 'host']];

  function milliseconds(seconds) {
    return String(Number((seconds * 1e3).toPrecision(3))) + ' ms';
  }

  // The rows a chart of `runs` grouped by test takes: one a run and one for each test's name.
  function rowsOf(runs) {
    let rows = 0;
    let last = null;
    for (const run of runs) {
      rows += run.test === last ? 1 : 2;
      last = run.test;
    }
    return rows;
  }

  // Each run's frame time as a bar of its phases, grouped by test: the shares of the frame
  // each took, the frame's time beside it.
  function drawPhases(data, phases) {
    const runs = data.runs.filter((run) => run.phases);
    if (runs.length === 0) {
      const note = document.createElement('p');
      note.textContent = 'No run of this sweep has its phases timed: the device had no clock ' +
                         'of its own, or the sweep was measured before they were kept.';
      phases.append(note);
      return;
    }
    const row = 18;
    const label = 130;
    const bar = 460;
    const rows = rowsOf(runs);
    const figure = C.figure(phases, 'Where each run\u2019s frame time goes');
    legend(figure, phaseNames.map(([cssClass, , words]) => [cssClass, words]));
    const svg = C.svgOf(label + bar + 120, rows * row + 4, 'phases');
    let y = 0;
    let last = null;
    for (const run of runs) {
      if (run.test !== last) {
        C.text(svg, 0, y + 14, run.test, { class: 'test' });
        y += row;
        last = run.test;
      }
      const group = runGroup(svg, 'run', run.test, run);
      C.text(group, 8, y + 13, runName(run), { class: 'run-name' });
      const frame = phaseNames.reduce((sum, [, field]) => sum + run.phases[field], 0);
      let x = label;
      for (const [cssClass, field, words] of phaseNames) {
        const width = frame > 0 ? (bar * run.phases[field]) / frame : 0;
        const segment = C.element('rect', { class: 'phase ' + cssClass, x: x, y: y + 2,
                                            width: width, height: row - 4 }, group);
        C.tooltip(segment, runName(run) + ': ' + words + ' ' +
                           Math.round((100 * run.phases[field]) / frame) + '% of the frame, ' +
                           milliseconds(run.phases[field]));
        x += width;
      }
      const frameTime = C.text(group, label + bar + 6, y + 13, milliseconds(frame) + ' a frame',
                               { class: 'frame-time' });
      if (run.limitShares) {
        C.tooltip(frameTime, runName(run) + ': ' + run.limitShares);
      }
      y += row;
    }
    figure.append(svg);
    if (data.limitShares) {
      const shares = document.createElement('p');
      shares.className = 'limit-shares';
      shares.textContent = 'Against this device\u2019s own limits, every run together: ' +
                           data.limitShares + '.';
      figure.append(shares);
    }
  }

  // A verdict's mark and words: "slower" in the alarm's colour, and so on.
  function outcomeClass(verdict) {
    return verdict ? verdict.outcome.replace(' ', '-') : 'unjudged';
  }

  // The ratio of each run's rate to the baseline's on a log axis around 1, its interval as a
  // bar; the tolerance shaded over every run, each run's noise band on its row; the runs
  // grouped by test, the geometric mean at the foot.
  function drawComparison(data) {
    if (!data.runs) {
      finish('none');
      return false;
    }
    // A run is drawn at the ratio its verdict's interval is of (the filter's, when the
    // verdict rests on it alone).
    const runs = data.runs.filter((run) => run.ratio !== null)
                     .map((run) => (run.verdict ? { ...run, ratio: run.verdict.ratio } : run));
    const tolerance = data.tolerancePercent / 100;
    const mean = data.geometricMean === null ? null
                 : { ratio: data.geometricMean, verdict: data.sweepVerdict };
    const judged = runs.concat(mean ? [mean] : []);
    // Symmetric about 1, as far as the farthest ratio, interval end or band (up to 20 times).
    let extent = Math.log(1 / (1 - tolerance));
    for (const run of judged) {
      const ends = [run.ratio];
      if (run.verdict) {
        ends.push(run.verdict.interval.low, run.verdict.interval.high,
                  run.verdict.noiseBand.low, run.verdict.noiseBand.high);
      }
      for (const end of ends) {
        if (end > 0) {
          extent = Math.max(extent, Math.abs(Math.log(end)));
        }
      }
    }
    const bound = [1.1, 1.25, 1.5, 2, 3, 5, 10, 20].find((b) => Math.log(b) >= extent * 0.999) || 20;
    const row = 18;
    const label = 160;
    const width = 560;
    const words = 120;
    const rows = rowsOf(runs) + (mean ? 2 : 0);
    const box = { left: label, top: 4, width: width, height: rows * row };
    const svg = C.svgOf(label + width + words, box.top + box.height + 40, 'comparison');
    const x = C.scale(1 / bound, bound, box.left, box.left + width, true);
    let ticks = [];
    const candidates = [0.05, 0.1, 0.2, 0.5, 0.8, 0.9, 0.95, 1, 1.05, 1.1, 1.25, 1.5, 2, 5, 10, 20]
      .filter((v) => v >= 1 / bound * 0.999 && v <= bound * 1.001);
    // Outwards from 1, each label far enough from the one before.
    for (const side of [candidates.filter((v) => v < 1).reverse(), candidates.filter((v) => v > 1)]) {
      let previous = x(1);
      for (const value of side) {
        if (Math.abs(x(value) - previous) >= 34) {
          ticks.push(value);
          previous = x(value);
        }
      }
    }
    ticks = [1].concat(ticks).sort((a, b) => a - b);
    C.plotFrame(svg, box, { scale: x, ticks: ticks, format: String,
                            title: 'rate over the baseline\u2019s (log scale)' }, null);
    const band = C.element('rect', { class: 'tolerance', x: x(1 - tolerance), y: box.top,
                                     width: x(1 / (1 - tolerance)) - x(1 - tolerance),
                                     height: box.height }, svg);
    C.tooltip(band, 'the tolerance: a change under ' + data.tolerancePercent + '% is not reported');
    C.element('line', { class: 'unity', x1: x(1), x2: x(1), y1: box.top,
                        y2: box.top + box.height }, svg);
    const drawRow = (group, y, item, name, words) => {
      const centre = y + row / 2;
      C.text(group, 8, centre + 4, name, { class: 'run-name' });
      if (item.verdict) {
        const noise = item.verdict.noiseBand;
        C.element('rect', { class: 'noise', x: x.at(noise.low).px, y: y + 2,
                            width: x.at(noise.high).px - x.at(noise.low).px, height: row - 4 },
                  group);
        C.errorBar(group, x, 'x', centre, item.verdict.interval, 4);
      }
      C.element('circle', { class: 'ratio', cx: x.at(item.ratio).px, cy: centre, r: 4 }, group);
      C.text(group, box.left + width + 8, centre + 4,
             item.verdict ? item.verdict.outcome : 'no samples', { class: 'outcome' });
      C.tooltip(group, name + ': ratio ' + item.ratio.toFixed(3) +
                       (item.verdict ? intervalText(item.verdict.interval) : '') + '; ' + words);
    };
    let y = box.top;
    let last = null;
    for (const run of runs) {
      if (run.test !== last) {
        C.text(svg, 0, y + 14, run.test, { class: 'test' });
        y += row;
        last = run.test;
      }
      const group = runGroup(svg, 'run ' + outcomeClass(run.verdict), run.test, run);
      drawRow(group, y, run, runName(run), run.verdict ? run.verdict.words : 'no samples');
      y += row;
    }
    if (mean) {
      y += row;
      C.element('line', { class: 'foot', x1: 0, x2: label + width + words, y1: y, y2: y }, svg);
      const group = C.element('g', { class: 'mean ' + outcomeClass(mean.verdict) }, svg);
      drawRow(group, y, mean, 'geometric mean', mean.verdict ? mean.verdict.words
                                                             : 'runs without samples');
    }
    const figure = C.figure(holder, 'Rate against the baseline, run by run');
    legend(figure, [['tolerance', 'tolerance \u00b1' + data.tolerancePercent + '%'],
                    ['noise', 'noise band of the run'], ['slower', 'slower'],
                    ['faster', 'faster'], ['within-noise', 'within noise']]);
    figure.append(svg);
  }

  // Per test, a small chart of each run's rate over the sweeps, oldest first, with each
  // sweep's interval; a run slower than its sweep's baseline is a red triangle. Each small
  // chart has its own scale. A fleet's sweep is named by the first 8 digits of its UUID.
  function drawTrend(data) {
    const names = data.sweeps.map((sweep) => sweep.id.slice(0, 8) + ' ' + sweep.date.slice(0, 10));
    const count = data.sweeps.length;
    const sweepAxis = { min: -0.5, max: count - 0.5,
                        ticks: count > 1 ? [0, count - 1] : [0],
                        format: (i) => 'sweep ' + data.sweeps[i].id.slice(0, 8), title: '' };
    for (const test of data.tests) {
      const runs = test.runs.filter((run) => run.fps.some((v) => v !== null));
      if (runs.length === 0) {
        continue;
      }
      const figure = C.figure(holder, test.name);
      const note = document.createElement('p');
      note.className = 'note';
      note.textContent = 'Each run\u2019s rate in frames per second over the sweeps, oldest ' +
                         'first, on a scale of its own.';
      const grid = document.createElement('div');
      grid.className = 'multiples';
      figure.append(note, grid);
      for (const run of runs) {
        const points = [];
        let gap = false;
        run.fps.forEach((fps, i) => {
          if (fps === null) {
            gap = true;
            return;
          }
          points.push({ test: test.name, t: run.t, r: run.r, x: i, fps: fps, gap: gap,
                        sweep: data.sweeps[i].id,
                        interval: run.intervals[i], slower: run.slower[i], name: names[i] });
          gap = false;
        });
        const cell = document.createElement('div');
        cell.className = 'multiple';
        const caption = document.createElement('div');
        caption.textContent = runName(run);
        cell.append(caption);
        const range = C.logRange(points.map((p) => p.fps), points.map((p) => p.interval), reach);
        rateChart(cell, { width: 230, height: 150, left: 44, right: 8, bottom: 22, yTitle: '' },
                  sweepAxis, range, [{ cssClass: 't' + run.t, points: points }], []);
        grid.append(cell);
      }
    }
  }

  const drawers = { sweep: drawSweep, compare: drawComparison, trend: drawTrend };
  if (!main || !holder || !drawers[main.dataset.page]) {
    finish('none');
    return;
  }
  fetch(main.dataset.json)
    .then((response) => {
      if (!response.ok) {
        throw new Error('its data could not be read (HTTP ' + response.status + ')');
      }
      return response.json();
    })
    .then((data) => {
      if (drawers[main.dataset.page](data) !== false) {
        finish('ready');
      }
    })
    .catch((error) => {
      holder.textContent = 'The charts cannot be drawn: ' + error.message;
      finish('error');
    });
})();

// SPDX-License-Identifier: Apache-2.0
// Draws a page's charts with Chart.js from the page's own JSON (the address in the main
// element's data-json). Every text goes in as text: labels are drawn on the canvas, and
// a message into an element's textContent, never as markup. When done, the root element's
// data-charts says how it went: "ready", "none" (a page without charts) or "error".
'use strict';

(function () {
  const main = document.querySelector('main');
  const holder = document.getElementById('charts');
  const finish = (state) => { document.documentElement.dataset.charts = state; };
  const colours = ['#1f77b4', '#ff7f0e', '#2ca02c', '#9467bd', '#8c564b', '#e377c2',
                   '#7f7f7f', '#bcbd22', '#17becf', '#393b79', '#637939', '#8c6d31'];
  const alarm = '#d62728';

  function chartIn(title, config) {
    const figure = document.createElement('figure');
    const caption = document.createElement('figcaption');
    caption.textContent = title;
    const box = document.createElement('div');
    const canvas = document.createElement('canvas');
    box.append(canvas);
    figure.append(caption, box);
    holder.append(figure);
    config.options = Object.assign({ animation: false, maintainAspectRatio: false },
                                   config.options);
    return new Chart(canvas, config);
  }

  // Whole decades, so that the logarithmic axis keeps round labels.
  function decades(values) {
    const measured = values.filter((v) => v !== null && v > 0);
    if (measured.length === 0) {
      return { min: 1, max: 10 };
    }
    const low = Math.pow(10, Math.floor(Math.log10(Math.min(...measured))));
    const high = Math.pow(10, Math.ceil(Math.log10(Math.max(...measured))));
    return { min: low, max: Math.max(high, low * 10) };
  }

  // Each run's rate against its spatial radius r, a line per temporal radius t; a run that
  // ended without a rate marked at the foot, named by its status.
  function drawSweep(data) {
    for (const test of data.result.tests) {
      const range = decades(test.runs.map((run) => (run.status === 'measured' ? run.fps : null)));
      const lines = new Map();
      const ended = new Map();
      for (const run of test.runs) {
        if (run.status === 'measured') {
          if (!lines.has(run.t)) {
            lines.set(run.t, []);
          }
          lines.get(run.t).push({ x: run.r, y: run.fps });
        } else if (run.status !== 'not run') {
          if (!ended.has(run.status)) {
            ended.set(run.status, []);
          }
          ended.get(run.status).push({ x: run.r, y: range.min });
        }
      }
      const datasets = [...lines].map(([t, points]) => ({
        label: 't=' + t, data: points, borderColor: colours[t], backgroundColor: colours[t],
      }));
      for (const [status, points] of ended) {
        datasets.push({ label: status, data: points, showLine: false, pointStyle: 'star',
                        pointRadius: 8, borderColor: status === 'stopped' ? '#555' : alarm });
      }
      chartIn(test.name, {
        type: 'line',
        data: { datasets: datasets },
        options: {
          scales: {
            x: { type: 'linear', min: 0.5, max: 4.5, ticks: { stepSize: 1 },
                 title: { display: true, text: 'spatial radius r' } },
            y: { type: 'logarithmic', min: range.min, max: range.max,
                 title: { display: true, text: 'frames per second' } },
          },
        },
      });
    }
  }

  // The ratio of each run's rate to the baseline's; the slower runs in red.
  function drawComparison(data) {
    if (!data.runs) {
      finish('none');
      return false;
    }
    const runs = data.runs.filter((run) => run.ratio !== null);
    chartIn('Rate against the baseline', {
      type: 'bar',
      data: {
        labels: runs.map((run) => run.test + ' t=' + run.t + ' r=' + run.r),
        datasets: [{
          label: 'ratio',
          data: runs.map((run) => run.ratio),
          backgroundColor: runs.map((run) => (run.slower ? alarm : colours[0])),
        }],
      },
      options: { plugins: { legend: { display: false } } },
    });
    return true;
  }

  // Each run's rate over the sweeps, oldest first; a run slower than its sweep's baseline
  // is a red triangle. A fleet's sweep is named by the first 8 digits of its UUID.
  function drawTrend(data) {
    const labels = data.sweeps.map((sweep) => sweep.id.slice(0, 8) + ' ' + sweep.date.slice(0, 10));
    for (const test of data.tests) {
      const range = decades(test.runs.flatMap((run) => run.fps));
      chartIn(test.name, {
        type: 'line',
        data: {
          labels: labels,
          datasets: test.runs.map((run, k) => ({
            label: 't=' + run.t + ' r=' + run.r,
            data: run.fps,
            spanGaps: true,
            borderColor: colours[k % colours.length],
            backgroundColor: colours[k % colours.length],
            pointBackgroundColor: run.slower.map((slower) => (slower ? alarm : colours[k % colours.length])),
            pointBorderColor: run.slower.map((slower) => (slower ? alarm : colours[k % colours.length])),
            pointStyle: run.slower.map((slower) => (slower ? 'triangle' : 'circle')),
            pointRadius: run.slower.map((slower) => (slower ? 7 : 2)),
          })),
        },
        options: {
          scales: {
            y: { type: 'logarithmic', min: range.min, max: range.max,
                 title: { display: true, text: 'frames per second' } },
          },
          plugins: { legend: { position: 'right' } },
        },
      });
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

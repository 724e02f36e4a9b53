// SPDX-License-Identifier: Apache-2.0
// The pieces the pages' charts are drawn with, as SVG built in the page: scales, ticks,
// axes, error bars. Every text goes in as a node's textContent. A chart's plot area is its
// rect.plot and its axes' values are the labels of its text.tick elements, so that what
// reads a chart (a person, or the browser test) needs nothing but what is drawn.
'use strict';

const TaluvicCharts = (function () {
  const svgNamespace = 'http://www.w3.org/2000/svg';

  function element(tag, attributes, parent) {
    const node = document.createElementNS(svgNamespace, tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      node.setAttribute(name, value);
    }
    if (parent) {
      parent.append(node);
    }
    return node;
  }

  function text(parent, x, y, content, attributes) {
    const node = element('text', Object.assign({ x: x, y: y }, attributes), parent);
    node.textContent = content;
    return node;
  }

  // The words a pointer over `node` shows.
  function tooltip(node, content) {
    element('title', {}, node).textContent = content;
    return node;
  }

  function svgOf(width, height, htmlClass) {
    return element('svg', { width: width, height: height, viewBox: '0 0 ' + width + ' ' + height,
                            class: htmlClass, role: 'img' });
  }

  // A number in at most three significant digits, thousands as k, M and G: "150k", "0.95".
  function compact(value) {
    const units = [[1e9, 'G'], [1e6, 'M'], [1e3, 'k']];
    for (const [size, unit] of units) {
      if (value >= size) {
        return String(Number((value / size).toPrecision(3))) + unit;
      }
    }
    return String(Number(value.toPrecision(3)));
  }

  // Maps [min, max] onto the pixels [from, to], linearly or by logarithm. at() clamps to
  // the range and says whether it had to.
  function scale(min, max, from, to, logarithmic) {
    const f = logarithmic ? Math.log : (v) => v;
    const low = f(min);
    const span = f(max) - low;
    const map = (value) => from + ((f(value) - low) / span) * (to - from);
    map.min = min;
    map.max = max;
    map.rising = Math.sign(to - from);  // the way larger values lie, in pixels
    map.at = (value) => {
      if (value < min) {
        return { px: from, clipped: true };
      }
      if (value > max) {
        return { px: to, clipped: true };
      }
      return { px: map(value), clipped: false };
    };
    return map;
  }

  // Decades between min and max, or 1-2-5 values (or finer) where a range holds fewer than
  // two: as few as can be read.
  function logTicks(min, max) {
    let ticks = [];
    for (const mantissas of [[1], [1, 2, 5], [1, 1.5, 2, 3, 4, 5, 6, 8]]) {
      ticks = [];
      for (let decade = Math.floor(Math.log10(min)); decade <= Math.ceil(Math.log10(max));
           ++decade) {
        for (const m of mantissas) {
          const value = Number((m * Math.pow(10, decade)).toPrecision(3));
          if (value >= min * (1 - 1e-9) && value <= max * (1 + 1e-9)) {
            ticks.push(value);
          }
        }
      }
      if (ticks.length >= 2) {
        return ticks;
      }
    }
    return [min, max];
  }

  // The nearest 1-2-5 value below (down) or above a positive value.
  function rounded(value, down) {
    const decade = Math.pow(10, Math.floor(Math.log10(value)));
    const steps = down ? [5, 2, 1] : [1, 2, 5, 10];
    for (const m of steps) {
      if (down ? m * decade <= value : m * decade >= value) {
        return m * decade;
      }
    }
    return down ? decade / 2 : decade * 10;
  }

  // A log range holding every rate and the intervals' ends, those no further than `reach`
  // times beyond the rates: an interval wider than that is drawn to the edge, marked.
  function logRange(rates, intervals, reach) {
    const measured = rates.filter((v) => v !== null && v > 0);
    if (measured.length === 0) {
      return { min: 1, max: 10 };
    }
    const lowest = Math.min(...measured);
    const highest = Math.max(...measured);
    let low = lowest;
    let high = highest;
    for (const interval of intervals) {
      if (interval) {
        low = Math.min(low, Math.max(interval.low, lowest / reach));
        high = Math.max(high, Math.min(interval.high, highest * reach));
      }
    }
    const min = rounded(low, true);
    const max = rounded(high, false);
    return max > min ? { min: min, max: max } : { min: min / 2, max: max * 2 };
  }

  // The frame of a plot with its grid and tick labels: x along the bottom, y up the left.
  // `box` is { left, top, width, height }; an axis's `ticks` its values, `format` its labels.
  function plotFrame(svg, box, x, y) {
    const grid = element('g', { class: 'grid' }, svg);
    element('rect', { class: 'plot', x: box.left, y: box.top, width: box.width,
                      height: box.height }, grid);
    if (x) {
      for (const value of x.ticks) {
        const px = x.scale(value);
        element('line', { x1: px, x2: px, y1: box.top, y2: box.top + box.height }, grid);
        text(svg, px, box.top + box.height + 14, x.format(value),
             { class: 'tick x', 'text-anchor': 'middle' });
      }
      if (x.title) {
        text(svg, box.left + box.width / 2, box.top + box.height + 30, x.title,
             { class: 'axis-title', 'text-anchor': 'middle' });
      }
    }
    if (y) {
      for (const value of y.ticks) {
        const py = y.scale(value);
        element('line', { x1: box.left, x2: box.left + box.width, y1: py, y2: py }, grid);
        text(svg, box.left - 4, py, y.format(value),
             { class: 'tick y', 'text-anchor': 'end', 'dominant-baseline': 'middle' });
      }
      if (y.title) {
        const cx = 12;
        const cy = box.top + box.height / 2;
        text(svg, cx, cy, y.title, { class: 'axis-title', 'text-anchor': 'middle',
                                     transform: 'rotate(-90 ' + cx + ' ' + cy + ')' });
      }
    }
  }

  // An interval's bar from `low` to `high` along the axis `along` ('x' or 'y') at `across`:
  // a cap at each end, or an arrow where the interval runs on past the plot.
  function errorBar(parent, map, along, across, interval, cap) {
    const low = map.at(interval.low);
    const high = map.at(interval.high);
    const classes = ['bar'];
    if (low.clipped) {
      classes.push('clipped-low');
    }
    if (high.clipped) {
      classes.push('clipped-high');
    }
    const point = (a, b) => (along === 'x' ? [a, b] : [b, a]);
    const [x1, y1] = point(low.px, across);
    const [x2, y2] = point(high.px, across);
    const bar = element('g', { class: classes.join(' ') }, parent);
    element('line', { class: 'interval', x1: x1, y1: y1, x2: x2, y2: y2 }, bar);
    for (const end of [low, high]) {
      const sign = end === low ? -1 : 1;
      const direction = map.rising * sign;
      let d;
      if (end.clipped) {
        const [tx, ty] = point(end.px + direction * 4, across);
        const [ax, ay] = point(end.px - direction * 2, across - cap);
        const [bx, by] = point(end.px - direction * 2, across + cap);
        d = 'M' + ax + ' ' + ay + 'L' + tx + ' ' + ty + 'L' + bx + ' ' + by;
      } else {
        const [ax, ay] = point(end.px, across - cap);
        const [bx, by] = point(end.px, across + cap);
        d = 'M' + ax + ' ' + ay + 'L' + bx + ' ' + by;
      }
      element('path', { class: end.clipped ? 'arrow' : 'cap', d: d }, bar);
    }
    return bar;
  }

  // A figure in `holder` with its caption; the chart goes in the figure.
  function figure(holder, caption) {
    const node = document.createElement('figure');
    const label = document.createElement('figcaption');
    label.textContent = caption;
    node.append(label);
    holder.append(node);
    return node;
  }

  return { element, text, tooltip, svgOf, compact, scale, logTicks, logRange, plotFrame,
           errorBar, figure };
})();

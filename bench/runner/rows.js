'use strict';

// The rows of the table. A measurement is `{ figure, floor, unit }`, and may have the `ratios` of its windows.

/** The value below which the share `part` of `values` lies. */
const quantile = (values, part) => values.toSorted((a, b) => a - b)[Math.floor(part * values.length)];
const median = (values) => quantile(values, 0.5);

function row(work, { figure, floor, unit }, result, goal, met) {
  const amount = (value) => `${value.toFixed(value < 10 ? 2 : 1)} ${unit}`;
  return [work, amount(figure), amount(floor), result, goal, met ? 'met' : 'MISSED'];
}

/**
 * The figure should be at most `most` times its floor. With `ratios` the result is their median, followed by the range
 * of their middle half.
 */
function ratioRow(work, measurement, most) {
  const { figure, floor, ratios } = measurement;
  const ratio = ratios ? median(ratios) : figure / floor;
  const spread = ratios ? ` (${[0.25, 0.75].map((part) => quantile(ratios, part).toFixed(2)).join('-')})` : '';
  return row(work, measurement, `${ratio.toFixed(2)}x${spread}`, `${most.toFixed(2)}x`, ratio <= most);
}

/** The figure should be at most `most` over its floor; the goal is printed with `digits` decimals. */
function excessRow(work, measurement, most, digits = 0) {
  const { figure, floor, unit } = measurement;
  const result = `${figure < floor ? '' : '+'}${(figure - floor).toFixed(1)} ${unit}`;
  return row(work, measurement, result, `+${most.toFixed(digits)} ${unit}`, figure - floor <= most);
}

const zeroRow = (work, count) => [work, `${count}`, '', '', '0', count === 0 ? 'met' : 'MISSED'];

/** A part of the row above, with no goal of its own. */
const detailRow = (work, figure, floor = '') => [`  ${work}`, figure, floor, '', '', ''];

function format(rows) {
  const all = [['work', 'engine', 'floor', 'result', 'goal', ''], ...rows];
  const widths = all[0].map((_, column) => Math.max(...all.map((cells) => cells[column].length)));
  const pad = (cell, column) => (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]));
  return all.map((cells) => cells.map(pad).join('  ').trimEnd()).join('\n');
}

module.exports = { median, ratioRow, excessRow, zeroRow, detailRow, format };

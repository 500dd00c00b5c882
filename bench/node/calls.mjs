// The npm package's time per call against the figlet package's and against `kitvu render` as a
// process, and its start (require and await ready) against figlet's (require and its first
// textSync, which reads its font). Rounds take turns between the ways, so that a load on the
// machine falls on each alike; a ratio is the median of each round's ratio.
//
//   node bench/node/calls.mjs PACKAGE_FOLDER KITVU_PROGRAM [ROUNDS]
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [packageFolder, program, roundsGiven] = process.argv.slice(2);
const rounds = Number(roundsGiven || 15);
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const figletPath = require.resolve('figlet', {paths: [here]});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const micro = (ms) => `${(ms * 1000).toFixed(1)} µs`;

// Milliseconds per call of `call`, over `count` calls.
function perCall(call, count) {
  const start = performance.now();
  for (let i = 0; i < count; ++i) {
    call();
  }
  return (performance.now() - start) / count;
}

// The start of each in a fresh Node, as a user's program pays it.
function startOf(script) {
  return Number(execFileSync(process.execPath, ['-e', script], {encoding: 'utf8'}));
}
const kitvuStart = `const t = performance.now(); const kitvu = require(${JSON.stringify(packageFolder)});
  kitvu.ready.then(() => process.stdout.write(String(performance.now() - t)));`;
const kitvuFirst = `const kitvu = require(${JSON.stringify(packageFolder)});
  kitvu.ready.then(() => { const t = performance.now(); kitvu.render('你好');
    process.stdout.write(String(performance.now() - t)); });`;
const figletStart = `const t = performance.now(); const figlet = require(${JSON.stringify(figletPath)});
  figlet.textSync('hello'); process.stdout.write(String(performance.now() - t));`;

const kitvu = require(packageFolder);
await kitvu.ready;
const figlet = require(figletPath);
kitvu.render('你好');
figlet.textSync('hello');

const times = {kitvu: [], figlet: [], process: [], ready: [], first: [], figletStart: []};
const ratios = {figlet: [], process: [], start: []};
for (let round = 0; round < rounds; ++round) {
  const ways = [
    () => times.kitvu.push(perCall(() => kitvu.render('你好'), 2000)),
    () => times.figlet.push(perCall(() => figlet.textSync('hello'), 2000)),
    () => times.process.push(perCall(() => execFileSync(program, ['render', '你好']), 10)),
    () => times.ready.push(startOf(kitvuStart)),
    () => times.figletStart.push(startOf(figletStart)),
    () => times.first.push(startOf(kitvuFirst)),
  ];
  // Each round in another order.
  for (let i = 0; i < ways.length; ++i) {
    ways[(i + round) % ways.length]();
  }
  ratios.figlet.push(times.kitvu.at(-1) / times.figlet.at(-1));
  ratios.process.push(times.process.at(-1) / times.kitvu.at(-1));
  ratios.start.push(times.ready.at(-1) / times.figletStart.at(-1));
}

console.log(`rounds: ${rounds}, medians`);
console.log(`kitvu.render('你好')              ${micro(median(times.kitvu))} a call`);
console.log(`figlet.textSync('hello')         ${micro(median(times.figlet))} a call` +
            `   kitvu / figlet ${median(ratios.figlet).toFixed(2)} (goal: at most 1)`);
console.log(`kitvu render 你好 (a process)     ${micro(median(times.process))} a call` +
            `   process / kitvu.render ${median(ratios.process).toFixed(0)} ×`);
console.log(`require + await kitvu.ready      ${median(times.ready).toFixed(1)} ms` +
            ` (goal: under 100 ms)`);
console.log(`  then the first render('你好')   ${median(times.first).toFixed(2)} ms`);
console.log(`require + first figlet.textSync  ${median(times.figletStart).toFixed(1)} ms` +
            `   kitvu / figlet ${median(ratios.start).toFixed(2)}`);
